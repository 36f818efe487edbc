#include "batch/JsonOutput.h"

namespace {
// Names of files need not be UTF-8: bytes that are not are replaced rather than refused.
std::string Dump(const nlohmann::ordered_json &value, int indent)
{
    return value.dump(indent, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

bool HoldsArray(const nlohmann::ordered_json &value)
{
    if (value.is_array())
        return true;
    if (value.is_object())
        for (const auto &item : value)
            if (HoldsArray(item))
                return true;
    return false;
}

// Readable and still compact: a value that holds no array (a cell, a rectangle, the resolution)
// takes one line; objects and arrays around them are laid out with two spaces a level.
void AppendPretty(const nlohmann::ordered_json &value, int depth, std::string &out)
{
    if (!value.is_structured() || !HoldsArray(value) || value.empty()) {
        out += Dump(value, -1);
        return;
    }
    const std::string inner(2 * (depth + 1), ' ');
    const bool object = value.is_object();
    out += object ? "{\n" : "[\n";
    bool first = true;
    for (auto item = value.begin(); item != value.end(); ++item) {
        out += first ? "" : ",\n";
        out += inner;
        if (object)
            out += Dump(item.key(), -1) + ": ";
        AppendPretty(item.value(), depth + 1, out);
        first = false;
    }
    out += "\n" + std::string(2 * depth, ' ') + (object ? "}" : "]");
}

} // namespace

std::string JsonOutput::Open(const std::string &target, bool lines)
{
    lines_ = lines;
    if (target == "-") {
        stream_ = stdout;
    } else {
        file_ = std::make_unique<AtomicFile>();
        const std::string error = file_->Open(target);
        if (!error.empty())
            return error;
        stream_ = file_->Stream();
    }
    if (!lines_)
        std::fputs("[", stream_);
    return "";
}

void JsonOutput::Add(const nlohmann::ordered_json &page)
{
    if (lines_) {
        std::fputs(Dump(page, -1).c_str(), stream_);
        std::fputc('\n', stream_);
    } else {
        std::fputs(count_ ? ",\n  " : "\n  ", stream_);
        std::string text;
        AppendPretty(page, 1, text);
        std::fputs(text.c_str(), stream_);
    }
    ++count_;
    std::fflush(stream_);
}

std::string JsonOutput::Close()
{
    if (!stream_)
        return "";
    if (!lines_)
        std::fputs(count_ ? "\n]\n" : "]\n", stream_);
    std::fflush(stream_);
    stream_ = nullptr;
    return file_ ? file_->Commit() : "";
}
