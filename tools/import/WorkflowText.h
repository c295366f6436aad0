#pragma once

#include <QString>

class Workflow;

/// The workflow as stable text, for people and for tests to compare: its header (title, mode,
/// filter, counts, last update), the full agent names, the numbered agents, tasks and worksteps
/// (agent-task combinations) with their icons and documents, and every document with its fields
/// and its step graph (per vertex: its step id, level, the numbers the views see, predecessors and
/// successors). Texts are quoted with C escapes, so line breaks inside names stay visible.
QString WorkflowText(const Workflow& workflow);

/// The text in double quotes with backslash, quote and control characters escaped.
QString Quoted(const QString& text);
