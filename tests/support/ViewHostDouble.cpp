/*
 * Gives views a main window of 900 by 620 with an MDI area as its central widget, and fills the
 * node icon lists.
 */
#include "ViewHostDouble.h"

#include "windows/FormBase.h"

ViewHostDouble::ViewHostDouble() : window_(std::make_unique<QMainWindow>()) {
    window_->setObjectName(QStringLiteral("hostWindow"));
    area_ = new QMdiArea(window_.get());
    window_->setCentralWidget(area_);
    window_->resize(900, 620);
    // Marked lists sit three places after their unmarked ones.
    for (const Entity entity : {Entity::Agent, Entity::Task, Entity::AgentTask})
        for (const bool marked : {false, true})
            FormBase::InitIconList(entity.IconResource(marked), entity.Pick(24, 24, 30),
                                   icons_[entity.Index() + (marked ? 3 : 0)]);
}

ViewHostDouble::~ViewHostDouble() = default;
