#!/usr/bin/env bash
# Checks that the lines a change touches follow .clang-format; the code around them is left as it is.
# Usage: format-check.sh [BASE]. Without BASE the change is: the branch since it left origin/main
# when there is such a branch and the branch has left it, else the last commit, else (a clone of
# one commit) what is not committed yet. Uncommitted edits always count.
set -euo pipefail
cd "$(dirname "$0")/.."
base=${1:-}
if [[ -z $base ]]; then
  if git rev-parse -q --verify origin/main >/dev/null &&
     fork=$(git merge-base HEAD origin/main 2>/dev/null) && [[ $fork != $(git rev-parse HEAD) ]]; then
    base=$fork
  elif git rev-parse -q --verify HEAD~1 >/dev/null; then
    base=HEAD~1
  else
    base=HEAD
  fi
fi
out=$(git clang-format --diff --extensions c,cpp,h "$base" 2>&1) || { echo "$out" >&2; exit 2; }
if grep -q '^diff --git' <<<"$out"; then
  echo "$out"
  echo "format-check: the lines above, changed since $base, do not follow .clang-format" \
       "(git clang-format $base fixes them)" >&2
  exit 1
fi
echo "format-check: changed lines since $base follow .clang-format"
