/*
 * Turns the exception being handled into a Failure by rethrowing it and sorting it by type; call
 * it only from a catch block, since a bare throw with nothing in flight ends the program.
 */
#include "web/failure_in_flight.hpp"

#include <exception>
#include <new>
#include <string>
#include <string_view>

#include "runtime/failure_report.hpp"
#include "runtime/run_error.hpp"
#include "web/js_bridge.hpp"

namespace kalvenor::web {

namespace {

constexpr std::string_view kOutOfMemory = "Out of memory";
constexpr std::string_view kUnknownError = "The core failed for a reason it cannot name";

}  // namespace

Failure failure_in_flight() {
    try {
        throw;
    } catch (const RunError& e) {
        return Failure::of(failure_report(e));
    } catch (const CallbackFailed&) {
        // JavaScript puts the message of what the caller's function threw here.
        return {"", ErrorOrigin::Callback, FailureCode::CallbackFailed};
    } catch (const std::bad_alloc&) {
        // Has to be caught before std::exception, its base class, which would otherwise report it
        // as Internal with the text of what().
        return {std::string(kOutOfMemory), ErrorOrigin::Memory, FailureCode::OutOfMemory};
    } catch (const std::exception& e) {
        return {e.what(), ErrorOrigin::Internal, FailureCode::Internal};
    } catch (...) {
        return {std::string(kUnknownError), ErrorOrigin::Internal, FailureCode::Internal};
    }
}

}  // namespace kalvenor::web
