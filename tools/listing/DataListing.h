#pragma once

#include <iosfwd>
#include <string>

namespace kelvo::fixture {

/**
 * Starts the runtime on `dataDir` and writes what it holds to `out`: the settings, the user,
 * the ports with their servers, then every database of the local tree and of each server (walking
 * folders through the runtime's directory listing) with its title, info lines, forms, views and
 * the rows each view lists, and its special notes. Stable text: entries in listing order, no
 * times or random ids.
 *
 * Returns false when the runtime does not start (nothing listed) or when some part could not be
 * read (listed in place, the rest goes on); `error` then says what failed first.
 */
bool listData(const std::string& dataDir, std::ostream& out, std::string& error);

} // namespace kelvo::fixture
