#pragma once

class QPainter;

/// The pictures of the view's toolbar buttons, each painted on a 24 x 24 transparent pixmap whose
/// painter is antialiased and holds a dark pen of 1.6 pixels.
namespace ToolbarIcons {
void Matrix(QPainter& p);
void Circle(QPainter& p);
void Distance(QPainter& p);
void Documents(QPainter& p);
void List(QPainter& p);
void MarkedDocuments(QPainter& p);
void Hide(QPainter& p);
void Information(QPainter& p);
void Agent(QPainter& p);
void NodeCaption(QPainter& p);
void EdgeCaption(QPainter& p);
void Slower(QPainter& p);
void Start(QPainter& p);
void Faster(QPainter& p);
void Stop(QPainter& p);
void Pause(QPainter& p);
} // namespace ToolbarIcons
