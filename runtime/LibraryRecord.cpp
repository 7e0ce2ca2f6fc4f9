/*
 * Declares the six support libraries the program uses and builds each one's LibraryRecord from its
 * declaration. Each kLibraryInfo entry gives, in order: identifier, GBK display name, major, minor
 * and build version, state flags, data-type count and command count.
 */
#include "LibraryRecord.h"

namespace rt {

// Display names are GBK; the UTF-8 form is in the comment beside each.
const LibraryInfo kLibraryInfo[kLibraryCount] = {
    // 系统核心支持库
    {"{94ADCF59-F648-4944-9194-BF88CF1F4EF6}", "\xCF\xB5\xCD\xB3\xBA\xCB\xD0\xC4\xD6\xA7\xB3\xD6\xBF\xE2", 5, 3, 64,
     0xC0000001, 51, 34},
    // 扩展界面支持库一
    {"{6E5424FB-3E89-4E27-99E7-CC80DC1F62AB}", "\xC0\xA9\xD5\xB9\xBD\xE7\xC3\xE6\xD6\xA7\xB3\xD6\xBF\xE2\xD2\xBB", 2, 0,
     3, 0, 5, 16},
    // 拖放支持库
    {"{5C8B1F4E-2B61-4E7A-9C3B-7E0D2F6A1B90}", "\xCD\xCF\xB7\xC5\xD6\xA7\xB3\xD6\xBF\xE2", 2, 0, 0, 0, 1, 1},
    // 特殊功能支持库
    {"{214D64EF-F3D3-4652-A536-6F0EF640D13C}", "\xCC\xD8\xCA\xE2\xB9\xA6\xC4\xDC\xD6\xA7\xB3\xD6\xBF\xE2", 3, 1, 0,
     0xC0000000, 0, 0},
    // EXCEL2000支持库
    {"{F7FC1AE4-5A4B-4C8D-9E1F-3B2A6C5D8E07}", "EXCEL2000\xD6\xA7\xB3\xD6\xBF\xE2", 2, 0, 8, 0x80000000, 3, 8},
    // 数据操作支持库一
    {"{079C9DB8-6E23-43AF-A541-2C9C335771F9}", "\xCA\xFD\xBE\xDD\xB2\xD9\xD7\xF7\xD6\xA7\xB3\xD6\xBF\xE2\xD2\xBB", 2, 0,
     50, 0xC0000000, 0, 0},
};

// Only the declared fields are copied; the signature, version pairs and reserved words keep
// LibraryRecord's defaults. Strings and tables are stored as pointers, so they must outlive the
// record, and each table needs at least as many entries as the matching count in info.
LibraryRecord MakeLibraryRecord(const LibraryInfo& info, const DataTypeDescriptor* dataTypes,
                                const CommandEntry* commands, LibraryNotifyFn notify) {
    LibraryRecord record;
    record.identifier = info.identifier;
    record.majorVersion = info.majorVersion;
    record.minorVersion = info.minorVersion;
    record.buildNumber = info.buildNumber;
    record.displayName = info.displayName;
    record.stateFlags = info.stateFlags;
    record.dataTypeCount = info.dataTypeCount;
    record.dataTypes = dataTypes;
    record.commandCount = info.commandCount;
    record.commands = commands;
    record.notify = notify;
    return record;
}

} // namespace rt
