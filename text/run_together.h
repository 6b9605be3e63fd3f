// Two pieces of work at once, one on a second thread, for the loads, scans,
// sorts and rankings that split a large text in two.
#pragma once

#include <exception>
#include <system_error>
#include <thread>

namespace wy {

// Runs `work`, giving what it threw, or nothing: for work on one thread
// whose exception is passed on from another.
template <typename Work>
std::exception_ptr ExceptionFrom(Work&& work) {
    try {
        work();
    } catch (...) {
        return std::current_exception();
    }
    return nullptr;
}

// Runs `beside` on a second thread while `here` runs on this one, or both in
// turn on this one (also when no thread is to be had); an exception from
// either is passed on once both are done.
template <typename Beside, typename Here>
void RunTogether(bool parallel, Beside&& beside, Here&& here) {
    std::exception_ptr besideError;
    std::thread thread;
    if (parallel) {
        try {
            thread = std::thread([&] { besideError = ExceptionFrom(beside); });
        } catch (const std::system_error&) {
            parallel = false;
        }
    }
    if (!parallel) {
        beside();
        here();
        return;
    }
    try {
        here();
    } catch (...) {
        thread.join();
        throw;
    }
    thread.join();
    if (besideError) std::rethrow_exception(besideError);
}

}  // namespace wy
