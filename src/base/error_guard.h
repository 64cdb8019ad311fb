// The tools' top level and the page's steps catch alike: whatever escapes becomes the
// error the tools report, so that the page tells of a failure as the tools would.
#pragma once

#include <exception>
#include <new>

#include "base/errors.h"
#include "base/text.h"

namespace zeltra {

// Runs `step` and returns what it returns; when anything escapes it, returns what
// `report` makes of the error: an error of ours as it is, running out of memory as
// EOutOfMemory, any other exception (a broken internal check) under the base class,
// with the text of a standard one.
template <class TStep, class TReport>
auto Guarded(TStep&& step, TReport&& report) -> decltype(step()) {
  try {
    return step();
  } catch (const Exception& error) {
    return report(error);
  } catch (const std::bad_alloc&) {
    return report(DetectedHere(EOutOfMemory()));
  } catch (const std::exception& error) {
    return report(DetectedHere(Exception(Widen(error.what()))));
  } catch (...) {
    return report(DetectedHere(Exception()));
  }
}

}  // namespace zeltra
