#include "xls/xlsread.h"

#include "xls/filereader.h"
#include "xls/lebytes.h"
#include "xls/storage.h"
#include "xls/xlsformat.h"
#include "xls/xlsindex.h"
#include "xls/xlswalk.h"

#include <algorithm>

namespace {

bool IsBlank(const std::string& text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) <= 32; });
}

} // namespace

class TXLSReadState {
public:
    // The file's bytes when the reader opened a file; a caller's buffer
    // otherwise.
    std::unique_ptr<TFileImage> File;
    std::unique_ptr<TStorage> Storage;
    // The workbook stream: inside the file's bytes, or copied into
    // StreamCopy when its sectors are scattered.
    const uint8_t* Data = nullptr;
    size_t Size = 0;
    TLargeVector<uint8_t> StreamCopy;
    // Where the next lookup's walk starts: just after the BOF of a bare file
    // for the first lookup, the stream's start for every other.
    int64_t StartPosition = 0;

    TLookupIndex Index;
    int IndexCodepage = -1;
    std::unique_ptr<TCodePageConverter> System;
    // The converter for shared strings, at the code page of the lookup under
    // way.
    TSharedStringConverter Shared;
    // What every lookup hands to the walk or the index; filled by Open and
    // the first lookup.
    TWalkContext Context;
};

TXLSRead::TXLSRead() = default;
TXLSRead::~TXLSRead() = default;

bool TXLSRead::IsOpen() const {
    return State != nullptr;
}

void TXLSRead::Close() {
    State.reset();
}

void TXLSRead::Open() {
    Close();
    if (IsBlank(FileName))
        throw EXLSError("Filename is missing");
    auto file = std::make_unique<TFileImage>(FileName);
    // A file is refused by its start and its size before it is read whole.
    const std::vector<uint8_t> head = file->Head(kStorageHeaderBytes);
    if (IsStorageData(head.data(), head.size()))
        ReadStorageHeader(head.data(), head.size(), file->FileSize());
    else if (BareStreamLevel(head.data(), head.size()) == 0)
        throw EXLSError(kMsgNotExcelFile);
    if (file->FileSize() > kMaxWorkbookFileBytes)
        throw EXLSError(kMsgTooLarge);
    file->ReadAll();
    const uint8_t* data = file->Data();
    const size_t size = file->Size();
    OpenBytes(data, size, std::move(file));
}

void TXLSRead::OpenMemory(const void* data, size_t size) {
    Close();
    OpenBytes(static_cast<const uint8_t*>(data), data ? size : 0, nullptr);
}

void TXLSRead::OpenBytes(const uint8_t* data, size_t size, std::unique_ptr<TFileImage> file) {
    auto state = std::make_unique<TXLSReadState>();
    state->File = std::move(file);
    if (IsStorageData(data, size)) {
        state->Storage = OpenStorage(data, size);
        // Compound files compare names without regard to case.
        bool hasBook = false, hasWorkbook = false;
        for (const std::string& name : state->Storage->ElementNames()) {
            hasBook = hasBook || SameElementName(name, "Book");
            hasWorkbook = hasWorkbook || SameElementName(name, "Workbook");
        }
        if (!hasBook && !hasWorkbook)
            throw EXLSError("File is not a Excel Workbook");
        auto stream = state->Storage->OpenStream(hasWorkbook ? "Workbook" : "Book");
        if (stream->Size() > kMaxStreamBytes)
            throw EXLSError(kMsgTooLarge);
        state->Data = stream->Bytes(state->StreamCopy);
        state->Size = static_cast<size_t>(stream->Size());
        // The BOF decides between BIFF5/7 and BIFF8; the name only when the
        // BOF does not say.
        const int level = WorkbookStreamLevel(state->Data, state->Size);
        Level = level ? level : hasWorkbook ? 6 : 5;
        state->StartPosition = 0;
    } else {
        const int level = BareStreamLevel(data, size);
        if (level == 0)
            throw EXLSError(kMsgNotExcelFile);
        Level = level;
        if (size > kMaxStreamBytes)
            throw EXLSError(kMsgTooLarge);
        uint16_t length = 0;
        LoadLE(data, size, 2, length);
        state->Data = data;
        state->Size = size;
        state->StartPosition = 4 + int64_t{length};
    }
    TWalkContext& context = state->Context;
    context.Data = state->Data;
    context.Size = state->Size;
    context.Level = Level;
    context.StrTRUE = &StrTRUE;
    context.StrFALSE = &StrFALSE;
    context.SharedStringTarget = &state->Shared;
    State = std::move(state);
}

bool TXLSRead::LooksLikeWorkbook(const void* head, size_t size) {
    const auto* bytes = static_cast<const uint8_t*>(head);
    return HasStorageSignature(bytes, size) || StartsWithBof(bytes, size);
}

bool TXLSRead::GetCellValue(int Sheet, int Col, int Row, TCellValue& Value) {
    if (!State)
        throw EXLSError("File is not open");
    TXLSReadState& state = *State;
    if (!state.System) {
        state.System = CreateCodePageConverter(0);
        state.Context.System = state.System.get();
    }
    const int codePage = CodepageValue;
    state.Shared.SetCodepage(codePage);
    const TWalkContext& context = state.Context;

    // Every lookup after the first starts at the stream's start, also after
    // one that failed.
    const int64_t start = state.StartPosition;
    state.StartPosition = 0;
    if (!UseIndex) {
        TStreamCursor cursor(context.Data, context.Size, start);
        return WalkLookup(context, cursor, Sheet, Col, Row, Value);
    }
    if (state.IndexCodepage != codePage) {
        state.Index.ForgetStrings();
        state.IndexCodepage = codePage;
    }
    return state.Index.Lookup(context, start, Sheet, Col, Row, Value);
}
