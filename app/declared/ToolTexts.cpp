/*
 * Builds, on first use, one GBK byte block from the UTF-8 constant texts, each followed by a NUL,
 * and records where each text starts. ToolTextGbk returns a pointer into that block by the
 * enumerator's position and ConstantBlock exposes the same bytes whole, so the texts' order must
 * match ToolText's.
 */
#include "ToolTexts.h"

#include "runtime/Gbk.h"

#include <array>
#include <string>

namespace app {
namespace {

// Source literals are UTF-8; the block holds them converted to GBK.
constexpr std::array<const char*, static_cast<size_t>(ToolText::Count)> kTexts = {
    "",
    "正在批量查询中。。。请稍等",
    "已停止查询",
    "保存记录完毕！！！在软件目录的【快递查询记录.txt】",
    "保存记录完毕！！！在文档目录的【快递查询记录.txt】",
    "保存记录完毕！！！",
    "保存记录失败：",
    "保存记录失败：",
    "已复制快递单号",
    "已复制快递信息",
    "已复制快递公司",
    "已复制单号和信息",
    "已复制单号信息和公司",
    "http://",
    "/autonumber/autoComNum?text=",
    "/query?type=",
    "&postid=",
    "&id=1&valicode=&temp=0.7630582647398114",
    "[{#引号comCode#引号:#引号",
    "\""
    ",\"id",
    "message#引号:#引号",
    "ok",
    "ftime#引号:#引号",
    "context#引号:#引号",
    "\"",
    "  ",
    "\r\n",
    "快递查询记录.txt",
    "快递单号：",
    "\r\n信息：",
    "\r\n快递公司：",
    "excel文件(*.xls)|*.xls|excel文件(*.xlsx)|*.xlsx",
    ".xls",
    "@",
    "把单号文件拖到这里，或按 Ctrl+V 粘贴单号",
    "剪贴板里没有单号",
    "单号文件(*.txt;*.csv;*.xlsx;*.xls)|*.txt;*.csv;*.xlsx;*.xls|文本文件(*.txt)|*.txt|CSV文件(*.csv)|*.csv|"
    "表格文件(*.xlsx;*.xls)|*.xlsx;*.xls|所有文件(*.*)|*.*",
    "快递查询记录-",
};

// offsets[i] is the byte position where text i starts within bytes.
struct Block {
    std::string bytes;
    std::array<size_t, kTexts.size()> offsets{};

    Block() {
        for (size_t i = 0; i < kTexts.size(); ++i) {
            offsets[i] = bytes.size();
            bytes += rt::Utf8ToGbk(kTexts[i]);
            bytes += '\0';
        }
    }
};

// Built once, at the first call, and kept until the program exits, so pointers into it stay valid.
const Block& TheBlock() {
    static const Block block;
    return block;
}

} // namespace

// id must be below Count; it is not range-checked.
const char* ToolTextGbk(ToolText id) {
    const Block& block = TheBlock();
    return block.bytes.data() + block.offsets[static_cast<size_t>(id)];
}

// The span covers every text together with its terminating NUL.
std::span<const std::byte> ConstantBlock() {
    const Block& block = TheBlock();
    return std::as_bytes(std::span(block.bytes.data(), block.bytes.size()));
}

} // namespace app
