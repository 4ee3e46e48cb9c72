// A routine that throws is ended with an error line; the exception never reaches the frame loop.
#include "engine/core/routine.h"

#include <exception>
#include <string>

#include "engine/core/log.h"

namespace tickle {

void Routine::promise_type::unhandled_exception() {
  std::string what = "unknown exception";
  try {
    throw;
  } catch (const std::exception& e) {
    what = e.what();
  } catch (...) {
  }
  Log::Error("[routine] a timed routine ended with an exception: " + what);
}

}  // namespace tickle
