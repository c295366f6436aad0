#pragma once

#include <cstdint>

/// An edge of a graph: the hand-over of documents from one node to another. It knows its ends
/// only by node number.
class WFEdge {
  public:
    virtual ~WFEdge() = default;

    /// Index of the edge's line, arrow strokes and caption in the drawing; 0 while not drawn.
    virtual int32_t ControlIndex() const = 0;
    virtual void SetControlIndex(int32_t index) = 0;
    /// 1 once marked; nothing reads it.
    virtual int16_t DrawMode() const = 0;
    virtual void SetDrawMode(int16_t mode) = 0;
    virtual void IncNumOfHandledDocs() = 0;
    virtual int16_t NumOfHandledDocs() const = 0;
    virtual int16_t SourceAgent() const = 0;
    virtual void SetSourceAgent(int16_t NewValue) = 0;
    virtual int16_t DestAgent() const = 0;
    virtual void SetDestAgent(int16_t NewValue) = 0;
};
