// SCIP's LP solver (SoPlex) writes its warnings straight to std::cerr and
// std::cout, past SCIP's message handler.  Both streams get, once per
// process, a buffer that hands text written on a thread with an active
// StreamCapture to that capture and passes everything else on unchanged to
// the buffer the stream had before, so other writers in the process are
// not affected.
#include <iostream>
#include <mutex>
#include <streambuf>
#include <string>

#include "solve/scip/engine.h"

namespace vdl::scip {
namespace {

thread_local std::string* tCaptured = nullptr;

class Router : public std::streambuf {
public:
    explicit Router(std::streambuf* original) : original_(original) {}

protected:
    int_type overflow(int_type ch) override {
        if (traits_type::eq_int_type(ch, traits_type::eof())) return traits_type::not_eof(ch);
        const char c = traits_type::to_char_type(ch);
        return xsputn(&c, 1) == 1 ? ch : traits_type::eof();
    }

    std::streamsize xsputn(const char* s, std::streamsize n) override {
        if (!tCaptured) return original_ ? original_->sputn(s, n) : n;
        try {
            tCaptured->append(s, static_cast<size_t>(n));
        } catch (...) {
            // out of memory: the text is lost, the solve goes on
        }
        return n;
    }

    int sync() override { return tCaptured || !original_ ? 0 : original_->pubsync(); }

private:
    std::streambuf* original_;
};

void installRouters() {
    // Never freed: the streams may be written to until the process ends.
    static Router* out = new Router(std::cout.rdbuf());
    static Router* err = new Router(std::cerr.rdbuf());
    std::cout.rdbuf(out);
    std::cerr.rdbuf(err);
}

}  // namespace

StreamCapture::StreamCapture(std::string& out) : previous_(tCaptured) {
    static std::once_flag installed;
    std::call_once(installed, installRouters);
    tCaptured = &out;
}

StreamCapture::~StreamCapture() { tCaptured = previous_; }

}  // namespace vdl::scip
