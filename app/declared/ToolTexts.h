#pragma once

// declared/ — what the program declares to the runtime: its constant texts and DLL commands.
//
// The tool's constant texts, kept in GBK in one read-only block that the program
// hands to the runtime as its constant block: the runtime never frees or writes
// them, and a text read from it is used in place.

#include <cstddef>
#include <cstdint>
#include <span>

namespace app {

enum class ToolText : int32_t {
    Empty,
    // Captions.
    CaptionRunning,
    CaptionStopped,
    CaptionTextExported,
    CaptionTextExportedToDocuments,
    CaptionExcelExported,
    CaptionTextExportFailed,
    CaptionExcelExportFailed,
    CaptionCopiedNumber,
    CaptionCopiedTrace,
    CaptionCopiedCompany,
    CaptionCopiedNumberTrace,
    CaptionCopiedAll,
    // The tracking-service protocol.
    HttpScheme,
    RecognitionPath,
    TracePath,
    TraceNumberKey,
    TraceTail,
    CompanyKey,
    CompanyTerminator,
    MessageKey,
    SuccessMessage,
    TimeKey,
    DescriptionKey,
    ValueTerminator,
    Separator,
    LineBreak,
    // Export.
    RecordFileName,
    RecordNumberLabel,
    RecordTraceLabel,
    RecordCompanyLabel,
    ExcelFilter,
    ExcelExtension,
    TextFormat,
    // Numbers in.
    EmptyListHint,
    CaptionNothingToPaste,
    NumberFileFilter,
    ExportFileNamePrefix,
    Count
};

// The GBK text of a constant; it lives as long as the program.
const char* ToolTextGbk(ToolText id);
// The whole block, for the program description.
std::span<const std::byte> ConstantBlock();

} // namespace app
