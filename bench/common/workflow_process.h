// The start of a benchmark process that imports the workflow database as the program does: the
// database built when missing, the runtime pointed at it, and the program's globals set up.
#pragma once

#include "workflow_db.h"

#include "model/DBSetting.h"

#include <QString>
#include <QTemporaryDir>
#include <memory>

namespace bench {

// The documents of the database the benchmarks build.
inline constexpr int kWorkflowDocuments = 32767;

// The import settings for kWorkflowView: every agent, the workflow items by their names.
std::shared_ptr<DBSetting> workflow_settings();

// Keeps settings under `dir`, makes the data directory (the folder KELVO_BENCH_DATA names, kept
// between runs, else one in `dir`) and builds the database there when it is missing, points the
// runtime at it, and sets up the trace log (unless KELVO_BENCH_NO_TRACE is set), the application
// info and the access library at `library`. Returns the data directory; "" when the database cannot
// be built, after telling why on stderr under the name `program`.
QString start_workflow_process(const QTemporaryDir& dir, const char* program, const QString& library);
// The same over a database of `shape`; beneath KELVO_BENCH_DATA each shape but the small one has a
// folder of its own.
QString start_workflow_process(const QTemporaryDir& dir, const char* program, const QString& library,
                               const WorkflowShape& shape);

// Drops what start_workflow_process set up, in the reverse order.
void end_workflow_process();

} // namespace bench
