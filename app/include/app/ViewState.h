#pragma once

#include "graphs/ElementModel.h"
#include "graphs/GraphDrawing.h"
#include "graphs/WFGraph.h"

#include "model/Codes.h"
#include "model/Entity.h"

#include <QPointer>
#include <QString>
#include <cstdint>
#include <memory>

class QMdiSubWindow;
class ViewForm;

/// What the parts of one graph view share: the graph, its drawing and element model, the view's
/// settings and selection, and its window while it is loaded. A plain record; the parts change it.
struct ViewState {
    std::shared_ptr<ElementModel> model;
    std::shared_ptr<GraphDrawing> drawing;
    std::shared_ptr<WFGraph> graph;
    std::shared_ptr<NodeList> selectedNodes = std::make_shared<NodeList>();
    DocListPtr markedDocuments; ///< the documents whose paths are marked; nullptr for none
    QPointer<QMdiSubWindow> window;
    QPointer<ViewForm> form;
    QString index;   ///< the workbook's key of the view
    QString caption; ///< the title the workbook gave; the window may show more
    Entity entity = Entity::Agent;
    int16_t graphMode = 0;
    int16_t workflowNumber = 0;
    int16_t drawMode = DrawModeCircle;
    int16_t presetCentre = 0; ///< the centre a new one-in-the-centre view opens on without asking
    int32_t captionOffsetX = 0;
    int32_t captionOffsetY = 0;
    bool nodeCaptionOn = false;
    bool edgeCaptionOn = false;
    bool timerEvent = false;
    bool closing = false;
    bool nodesMoved = false; ///< a node was dragged since the graph was last laid out
    bool unloaded = false;
    bool ctrlKeyDown = false;
};
