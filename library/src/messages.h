#pragma once

namespace brl {

// The format text of a message id (German 1000..1091, English 2000..2091), or
// nullptr when the table has no such entry.
const char* messageText(int id);

} // namespace brl
