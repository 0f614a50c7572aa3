#pragma once
// The failure for the error in flight, as every entry point of the core ends with
// it: called inside a catch block, it rethrows and names what was thrown.

#include "web/result_json.hpp"

namespace kalvenor::web {

Failure failure_in_flight();

}  // namespace kalvenor::web
