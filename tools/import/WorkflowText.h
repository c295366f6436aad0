#pragma once

#include <QString>

class DiffWorkflow;
class Workflow;

/// The workflow as stable text, for people and for tests to compare: its header (title, mode,
/// filter, counts, last update), the full agent names, the numbered agents, tasks and worksteps
/// (agent-task combinations) with their icons and documents, and every document with its fields
/// and its step graph (per vertex: its step id, level, the numbers the views see, predecessors and
/// successors). Texts are quoted with C escapes, so line breaks inside names stay visible.
QString WorkflowText(const Workflow& workflow);

/// Only the counts of a workflow, one per line: documents, steps (vertices over all documents),
/// agents (as cut by the filter), tasks and worksteps (agent-task combinations); 0 for what the
/// workflow has none of.
QString SummaryText(const Workflow& workflow);

/// The difference of two workflows as stable text: per workflow its title and the documents the
/// other one lacks or holds in an older version (number, note ID, modification date, step count
/// and the label the document lists show), in the order of the result.
QString DiffText(const Workflow& workflow1, const Workflow& workflow2, const DiffWorkflow& diff);

/// The text in double quotes, backslash and quote escaped, the rest as `DisplayText` shows it.
QString Quoted(const QString& text);
