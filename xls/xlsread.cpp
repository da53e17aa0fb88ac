#include "xls/xlsread.h"

#include "xls/filereader.h"
#include "xls/lebytes.h"
#include "xls/storage.h"
#include "xls/xlsbiff.h"
#include "xls/xlsindex.h"

#include <algorithm>
#include <cerrno>
#include <limits>

namespace {

// Streams are held in memory and record offsets are kept in 32 bits.
constexpr uint64_t kMaxStreamBytes = std::numeric_limits<int32_t>::max();

bool IsBlank(const std::string& text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) <= 32; });
}

} // namespace

class TXLSReadState : public TConverterSource {
public:
    // Whichever way the file was opened; kept until Close, as the file is
    // held open while the reader uses it.
    std::unique_ptr<TStorage> Storage;
    std::unique_ptr<TStorageStream> Stream;
    std::unique_ptr<TReadOnlyFile> BareFile;

    // The workbook stream, read once at Open.
    TLargeVector<uint8_t> Data;

    void Allocate(uint64_t size) {
        if (size > kMaxStreamBytes)
            throw EXLSError("File is too large");
        Data.resize(static_cast<size_t>(size));
    }
    // Where the next lookup's walk starts: just after the BOF of a bare file
    // for the first lookup, the stream's start for every other.
    int64_t StartPosition = 0;

    TLookupIndex Index;
    int IndexCodepage = -1;
    std::unique_ptr<TCodePageConverter> System;

    // The converter for the code page of the lookup under way.
    int Codepage = 0;
    const TCodePageConverter& Get() const override {
        if (!Shared || SharedCodepage != Codepage) {
            Shared = CreateCodePageConverter(Codepage);
            SharedCodepage = Codepage;
        }
        return *Shared;
    }

private:
    mutable std::unique_ptr<TCodePageConverter> Shared;
    mutable int SharedCodepage = -1;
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

    auto state = std::make_unique<TXLSReadState>();
    if (IsStorageFile(FileName)) {
        state->Storage = OpenStorage(FileName);
        bool hasBook = false, hasWorkbook = false;
        for (const std::string& name : state->Storage->ElementNames()) {
            hasBook = hasBook || name == "Book";
            hasWorkbook = hasWorkbook || name == "Workbook";
        }
        if (!hasBook && !hasWorkbook)
            throw EXLSError("File is not a Excel Workbook");
        Level = hasWorkbook ? 6 : 5;
        state->Stream = state->Storage->OpenStream(hasWorkbook ? "Workbook" : "Book");
        state->Allocate(state->Stream->Size());
        if (state->Stream->Read(state->Data.data(), state->Data.size()) != state->Data.size())
            throw EStorageError("Compound file is damaged: stream shorter than its size");
        state->Stream->Seek(0, 0);
        state->StartPosition = 0;
    } else {
        // Nobody else may open a bare file while it is read.
        state->BareFile = std::make_unique<TReadOnlyFile>(FileName, TReadOnlyFile::shExclusive);
        uint8_t header[4] = {};
        if (state->BareFile->ReadAt(0, header, sizeof(header)) < sizeof(header) ||
            header[0] != 0x09)
            throw EXLSError("File is not a Excel file");
        uint16_t length = 0;
        LoadLE(header, sizeof(header), 2, length);
        switch (header[1]) {
        case 0x00:
            Level = 1;
            break;
        case 0x02:
            Level = 2;
            break;
        case 0x04:
            Level = 3;
            break;
        case 0x08:
            // The BOF's length tells BIFF2 to BIFF5 apart; a BIFF8 BOF (16
            // bytes) passes for BIFF4.
            Level = length == 4 ? 1 : length == 8 ? 4 : 3;
            break;
        default:
            throw EXLSError("File is not a Excel file");
        }
        state->Allocate(state->BareFile->Size());
        if (state->BareFile->ReadAt(0, state->Data.data(), state->Data.size()) !=
            state->Data.size())
            throw EStorageError(FileOpenErrorText(FileName, EIO));
        state->StartPosition = 4 + int64_t{length};
    }
    State = std::move(state);
}

bool TXLSRead::GetCellValue(int Sheet, int Col, int Row, TCellValue& Value) {
    if (!State)
        throw EXLSError("File is not open");
    TXLSReadState& state = *State;
    if (!state.System)
        state.System = CreateCodePageConverter(0);

    const int codePage = CodepageValue;
    TWalkContext context;
    context.Data = state.Data.data();
    context.Size = state.Data.size();
    context.Level = Level;
    context.StrTRUE = &StrTRUE;
    context.StrFALSE = &StrFALSE;
    context.System = state.System.get();
    state.Codepage = codePage;
    context.SharedStringTarget = &state;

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
