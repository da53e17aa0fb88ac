// The names log's file in memory, each step of which can be made to fail,
// for the log's tests and those of its writers.
#pragma once

#include <memory>
#include <string>

#include "core/sentlog.h"

// The log's file in memory; each step can be made to fail.
class TFakeLogFile : public ISentLogFile {
public:
    struct TState {
        std::string Bytes;
        size_t AppendGetsIn = std::string::npos; // bytes a failing append leaves
        int AppendError = 0, CutError = 0, CloseError = 0;
        int Closes = 0;
    };
    explicit TFakeLogFile(TState& state) : State(state) {}
    int Length(int64_t& length) override {
        length = static_cast<int64_t>(State.Bytes.size());
        return 0;
    }
    int Read(int64_t offset, size_t count, std::string& bytes) override {
        bytes = State.Bytes.substr(static_cast<size_t>(offset), count);
        return 0;
    }
    int Append(const std::string& bytes) override {
        if (!State.AppendError)
            State.Bytes += bytes;
        else if (State.AppendGetsIn != std::string::npos)
            State.Bytes += bytes.substr(0, State.AppendGetsIn);
        return State.AppendError;
    }
    int CutBack(int64_t length) override {
        if (!State.CutError)
            State.Bytes.resize(static_cast<size_t>(length));
        return State.CutError;
    }
    int Close() override {
        ++State.Closes;
        return State.CloseError;
    }

private:
    TState& State;
};

TSentLogOpener FakeOpener(TFakeLogFile::TState& state) {
    return [&state](const std::string&, std::string&, int&) {
        return std::make_unique<TFakeLogFile>(state);
    };
}
