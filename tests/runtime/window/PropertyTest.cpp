/*
 * Tests unit properties read and written through GetUnitProperty and SetUnitProperty. Covered:
 * common properties (position, size, tag, visibility, disabled state, mouse pointer), menu item
 * properties, probe type properties converted by value kind, the font record, recreation, and
 * window type properties. PropertyWindow supplies one window with a visible captioned button, a
 * hidden disabled probe carrying a tag, a function unit and two menu items. Tests compare the
 * values answered with the Qt widgets behind them. Text and byte values come back as runtime
 * buffers, which TakeText and TakeBytes take over.
 */
#include "WindowTestProgram.h"

#include "runtime/Gates.h"
#include "runtime/Gbk.h"
#include "runtime/Memory.h"
#include "runtime/RuntimeApp.h"
#include "runtime/window/WindowGates.h"
#include "runtime/window/WindowLoader.h"
#include "runtime/window/WindowUnit.h"

#include <QGuiApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>

#include <cstring>
#include <gtest/gtest.h>

namespace window_tests {
namespace {

namespace cp {
// Common property indices, passed as the third argument; probe type properties are numbered after
// them.
constexpr int32_t kLeft = 0, kTop = 1, kWidth = 2, kHeight = 3, kTag = 4, kVisible = 5, kDisabled = 6, kPointer = 7;
}

rt::WindowTypeData Plain(std::string_view titleUtf8 = "") {
    rt::WindowTypeData d;
    d.border = rt::WindowBorder::Fixed;
    d.title = rt::Utf8ToGbk(titleUtf8);
    return d;
}

rt::TemplateWindow PropertyWindow() {
    // Without kUnitVisible, unit 2 starts hidden as well as disabled. Its tag is set on the record
    // before the record is placed in the window.
    auto hidden = ProbeRecord(Unit(2), kProbeType, {1, 2, 3, 4}, rt::kUnitDisabled);
    hidden.unit()->tag = rt::Utf8ToGbk("标记");
    return Window(kWindow, {
                               WindowRecord(Plain("窗口"), 30, 40, 400, 300),
                               ProbeRecord(Unit(1), kProbeType, {10, 10, 80, 24}, rt::kUnitVisible, {},
                                           ProbeTypeData(0, rt::Utf8ToGbk("按钮"))),
                               hidden,
                               ProbeRecord(Unit(3), kProbeFunctionType, {0, 0, 0, 0}, rt::kUnitVisible),
                               MenuRecord(MenuItem(4), 0, "弹出", rt::kMenuItemHidden),
                               MenuRecord(MenuItem(5), 1, "复制", rt::kMenuItemChecked),
                           });
}

// The answered word holds a pointer to a GBK text the caller now owns. Adopt frees it when text
// goes out of scope.
std::string TakeText(uint64_t value) {
    rt::Text text = rt::Text::Adopt(reinterpret_cast<char*>(static_cast<uintptr_t>(value)));
    return rt::GbkToUtf8(text.view());
}
// The same for a byte set, whose view keeps embedded zero bytes.
std::string TakeBytes(uint64_t value) {
    rt::ByteSet bytes = rt::ByteSet::Adopt(reinterpret_cast<void*>(static_cast<uintptr_t>(value)));
    return std::string(bytes.view());
}
// Pointer passes a buffer's address in the 64-bit value slot. Word keeps the low 32 bits as
// signed, so clamped results compare as ints.
uint64_t Pointer(const void* p) { return reinterpret_cast<uintptr_t>(p); }
int32_t Word(uint64_t v) { return static_cast<int32_t>(v); }

// Before any load, answers come from the records: unit 2 reads visible 0, disabled 1, left 1 and
// height 4 from its {1, 2, 3, 4} rectangle. A pointer that was never set reads as four zero bytes.
TEST(UnitProperties, AWindowThatWasNeverLoadedAnswersFromItsRecords) {
    WindowTestProgram p;
    p.Start({PropertyWindow()});
    EXPECT_EQ(rt::GetUnitProperty(kWindow, Unit(1), cp::kVisible, -1), 1u);
    EXPECT_EQ(rt::GetUnitProperty(kWindow, Unit(2), cp::kVisible, -1), 0u);
    EXPECT_EQ(rt::GetUnitProperty(kWindow, Unit(2), cp::kDisabled, -1), 1u);
    EXPECT_EQ(rt::GetUnitProperty(kWindow, Unit(2), cp::kLeft, -1), 1u);
    EXPECT_EQ(rt::GetUnitProperty(kWindow, Unit(2), cp::kHeight, -1), 4u);
    EXPECT_EQ(TakeText(rt::GetUnitProperty(kWindow, Unit(2), cp::kTag, -1)), "标记");
    EXPECT_EQ(TakeBytes(rt::GetUnitProperty(kWindow, Unit(2), cp::kPointer, -1)), std::string(4, '\0'));
    EXPECT_EQ(rt::GetUnitProperty(kWindow, kSelf, cp::kWidth, -1), 400u);

    // Writes go to the record, and the next load uses them.
    rt::SetUnitProperty(kWindow, Unit(1), cp::kWidth, -1, 120);
    rt::SetUnitProperty(kWindow, Unit(1), cp::kVisible, -1, 0);
    // The load uses the written record: unit 1 is 120 wide and hidden.
    ASSERT_TRUE(rt::LoadWindow(kWindow));
    EXPECT_EQ(p.unit(kWindow, Unit(1))->widget()->width(), 120);
    EXPECT_FALSE(p.unit(kWindow, Unit(1))->widget()->isVisible());
}

// Once loaded, writes move the widget. Reads follow the widget as well: moving it directly to (26,
// 36) makes left read 26.
TEST(UnitProperties, CommonPropertiesOfALoadedWindowComeFromItsWidgets) {
    WindowTestProgram p;
    p.Start({PropertyWindow()});
    ASSERT_TRUE(rt::LoadWindow(kWindow));
    QWidget* w = p.unit(kWindow, Unit(1))->widget();
    rt::SetUnitProperty(kWindow, Unit(1), cp::kLeft, -1, 25);
    rt::SetUnitProperty(kWindow, Unit(1), cp::kTop, -1, 35);
    EXPECT_EQ(w->pos(), QPoint(25, 35));
    w->move(26, 36);
    EXPECT_EQ(rt::GetUnitProperty(kWindow, Unit(1), cp::kLeft, -1), 26u);
    rt::SetUnitProperty(kWindow, Unit(1), cp::kDisabled, -1, 1);
    EXPECT_FALSE(w->isEnabled());
    EXPECT_EQ(rt::GetUnitProperty(kWindow, Unit(1), cp::kDisabled, -1), 1u);
    rt::SetUnitProperty(kWindow, Unit(1), cp::kVisible, -1, 0);
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(rt::GetUnitProperty(kWindow, Unit(1), cp::kVisible, -1), 0u);
    rt::Text tag = rt::Text::Copy(rt::Gbk("新"));
    rt::SetUnitProperty(kWindow, Unit(1), cp::kTag, -1, Pointer(tag.get()));
    EXPECT_EQ(TakeText(rt::GetUnitProperty(kWindow, Unit(1), cp::kTag, -1)), "新");

    // The window's own rectangle is its outer one on the screen.
    rt::SetUnitProperty(kWindow, kSelf, cp::kLeft, -1, 50);
    rt::SetUnitProperty(kWindow, kSelf, cp::kWidth, -1, 350);
    EXPECT_EQ(p.topLevel(kWindow)->frameGeometry().left(), 50);
    // Reading with unit 0 answers the window's width of 350, which was set through kSelf.
    EXPECT_EQ(rt::GetUnitProperty(kWindow, 0, cp::kWidth, -1), 350u);

    // A function unit has no widget: visible stays a stored flag and nothing shows.
    rt::SetUnitProperty(kWindow, Unit(3), cp::kVisible, -1, 0);
    EXPECT_EQ(rt::GetUnitProperty(kWindow, Unit(3), cp::kVisible, -1), 0u);
}

// The four bytes of 32649 are shown as a pointing-hand cursor and read back unchanged. Writing
// four zero bytes unsets the widget's own cursor.
TEST(UnitProperties, TheMousePointerIsStoredAndShown) {
    WindowTestProgram p;
    p.Start({PropertyWindow()});
    ASSERT_TRUE(rt::LoadWindow(kWindow));
    const uint32_t hand = 32649;
    rt::ByteSet pointer = rt::ByteSet::Copy(std::string_view(reinterpret_cast<const char*>(&hand), 4));
    rt::SetUnitProperty(kWindow, Unit(1), cp::kPointer, -1, Pointer(pointer.get()));
    EXPECT_EQ(p.unit(kWindow, Unit(1))->widget()->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(TakeBytes(rt::GetUnitProperty(kWindow, Unit(1), cp::kPointer, -1)), std::string(pointer.view()));
    rt::ByteSet standard = rt::ByteSet::Copy(std::string_view("\0\0\0\0", 4));
    rt::SetUnitProperty(kWindow, Unit(1), cp::kPointer, -1, Pointer(standard.get()));
    EXPECT_FALSE(p.unit(kWindow, Unit(1))->widget()->testAttribute(Qt::WA_SetCursor));
}

// Worked cases: -5 becomes 0, while 40000 and 32628 both become 32627. The clamped value also
// lands in the loaded window's record, and resizing leaves the position at (10, 10).
TEST(UnitProperties, WidthAndHeightAreClampedToZeroThrough32627) {
    const std::pair<int32_t, int32_t> cases[] = {{-5, 0}, {40000, 32627}, {32627, 32627}, {32628, 32627}, {100, 100}};
    WindowTestProgram p;
    p.Start({PropertyWindow()});
    ASSERT_TRUE(rt::LoadWindow(kWindow));
    for (auto [given, kept] : cases) {
        SCOPED_TRACE(given);
        rt::SetUnitProperty(kWindow, Unit(1), cp::kWidth, -1, static_cast<uint32_t>(given));
        rt::SetUnitProperty(kWindow, Unit(2), cp::kHeight, -1, static_cast<uint32_t>(given));
        EXPECT_EQ(Word(rt::GetUnitProperty(kWindow, Unit(1), cp::kWidth, -1)), kept);
        EXPECT_EQ(Word(rt::GetUnitProperty(kWindow, Unit(2), cp::kHeight, -1)), kept);
        EXPECT_EQ(p.system().windows().loaded(kWindow)->records()[1].unit()->width, kept);
    }
    EXPECT_EQ(p.unit(kWindow, Unit(1))->widget()->pos(), QPoint(10, 10)); // resizing does not move
}

// Item 4 starts hidden, so the window has no menu bar. After the writes, the bar holds one top
// menu captioned 编辑 whose first action, item 5, is disabled. Hiding item 4 again removes the bar.
TEST(UnitProperties, MenuItemPropertiesRebuildTheMenuBar) {
    WindowTestProgram p;
    p.Start({PropertyWindow()});
    ASSERT_TRUE(rt::LoadWindow(kWindow));
    auto* top = static_cast<QMainWindow*>(p.topLevel(kWindow));
    EXPECT_EQ(top->menuWidget(), nullptr);
    EXPECT_EQ(rt::GetUnitProperty(kWindow, MenuItem(4), 3, -1), 0u);
    EXPECT_EQ(rt::GetUnitProperty(kWindow, MenuItem(5), 1, -1), 1u);
    EXPECT_EQ(rt::GetUnitProperty(kWindow, MenuItem(5), 2, -1), 0u);

    rt::SetUnitProperty(kWindow, MenuItem(4), 3, -1, 1);
    rt::Text caption = rt::Text::Copy(rt::Gbk("编辑"));
    rt::SetUnitProperty(kWindow, MenuItem(4), 0, -1, Pointer(caption.get()));
    rt::SetUnitProperty(kWindow, MenuItem(5), 2, -1, 1);
    ASSERT_NE(top->menuWidget(), nullptr);
    QList<QAction*> menus = top->menuWidget()->actions();
    ASSERT_EQ(menus.size(), 1);
    EXPECT_EQ(menus[0]->text(), QString::fromUtf8("编辑"));
    EXPECT_FALSE(menus[0]->menu()->actions()[0]->isEnabled());
    EXPECT_EQ(TakeText(rt::GetUnitProperty(kWindow, MenuItem(4), 0, -1)), "编辑");
    EXPECT_EQ(rt::GetUnitProperty(kWindow, MenuItem(4), 3, -1), 1u);

    rt::SetUnitProperty(kWindow, MenuItem(4), 3, -1, 0);
    EXPECT_EQ(top->menuWidget(), nullptr);
}

TEST(UnitProperties, TypePropertiesConvertByTheirValueKind) {
    WindowTestProgram p;
    p.Start({PropertyWindow()});
    ASSERT_TRUE(rt::LoadWindow(kWindow));
    ProbeUnit& probe = *p.probe(kWindow, Unit(1));

    EXPECT_EQ(TakeText(rt::GetUnitProperty(kWindow, Unit(1), probe_property::kCaption, -1)), "按钮");
    rt::Text caption = rt::Text::Copy(rt::Gbk("开始"));
    rt::SetUnitProperty(kWindow, Unit(1), probe_property::kCaption, -1, Pointer(caption.get()));
    EXPECT_EQ(probe.button()->text(), QString::fromUtf8("开始"));
    // Writing 0 to a text property stores the empty text.
    rt::SetUnitProperty(kWindow, Unit(1), probe_property::kCaption, -1, 0); // 0 is the empty text
    EXPECT_EQ(probe.caption, "");

    rt::SetUnitProperty(kWindow, Unit(1), probe_property::kNumber, -1, 0xFFFFFFFF00000002);
    EXPECT_EQ(probe.number, 2);
    EXPECT_EQ(rt::GetUnitProperty(kWindow, Unit(1), probe_property::kNumber, -1), 2u);
    // Number 2 reads back as 2, but the bool-kind property reads 0 until the number is exactly 1.
    EXPECT_EQ(rt::GetUnitProperty(kWindow, Unit(1), probe_property::kNumberIsOne, -1), 0u); // bool: 1 only for 1
    rt::SetUnitProperty(kWindow, Unit(1), probe_property::kNumber, -1, 1);
    EXPECT_EQ(rt::GetUnitProperty(kWindow, Unit(1), probe_property::kNumberIsOne, -1), 1u);

    double real = -2.5;
    uint64_t realWords;
    std::memcpy(&realWords, &real, 8);
    rt::SetUnitProperty(kWindow, Unit(1), probe_property::kReal, -1, realWords);
    EXPECT_EQ(probe.real, -2.5);
    EXPECT_EQ(rt::GetUnitProperty(kWindow, Unit(1), probe_property::kReal, -1), realWords);

    rt::ByteSet blob = rt::ByteSet::Copy(std::string_view("\x01\x00\x02", 3));
    rt::SetUnitProperty(kWindow, Unit(1), probe_property::kBlob, -1, Pointer(blob.get()));
    EXPECT_EQ(probe.blob, std::string("\x01\x00\x02", 3));
    EXPECT_EQ(TakeBytes(rt::GetUnitProperty(kWindow, Unit(1), probe_property::kBlob, -1)), probe.blob);
}

// bold 1 gives weight 700 and 0 gives 0. The height is minus the point size scaled to the screen's
// dots per inch, rounded: at 96 dpi, (12*96+36)/72 = 16, so -16. A null face, or one 31 characters
// long, leaves the default face. Member writes (6 for the face, 1 for bold) keep the other
// members, and a face of 0 restores the default.
TEST(UnitProperties, FontsBecomeTheSixtyByteRecordWithTheDefaultFace) {
    WindowTestProgram p;
    p.Start({PropertyWindow()});
    ASSERT_TRUE(rt::LoadWindow(kWindow));
    ProbeUnit& probe = *p.probe(kWindow, Unit(1));
    const int dpi = static_cast<int>(std::lround(QGuiApplication::primaryScreen()->logicalDotsPerInchY()));

    rt::FontValue font{
        .angle = 0, .bold = 1, .italic = 1, .underline = 0, .strikeOut = 1, .size = 12, .faceName = nullptr};
    rt::SetUnitProperty(kWindow, Unit(1), probe_property::kFont, -1, Pointer(&font));
    EXPECT_EQ(probe.font.weight, 700);
    EXPECT_EQ(probe.font.italic, 1);
    EXPECT_EQ(probe.font.underline, 0);
    EXPECT_EQ(probe.font.strikeOut, 1);
    EXPECT_EQ(probe.font.height, -((12 * dpi + 36) / 72));
    EXPECT_EQ(probe.font.face(), rt::Gbk("宋体"));

    std::string longFace(31, 'F');
    font.faceName = longFace.c_str();
    font.bold = 0;
    rt::SetUnitProperty(kWindow, Unit(1), probe_property::kFont, -1, Pointer(&font));
    EXPECT_EQ(probe.font.weight, 0);
    EXPECT_EQ(probe.font.face(), rt::Gbk("宋体"));

    // A member write starts from the unit's current font and changes that member only.
    rt::Text face = rt::Text::Copy("Sans");
    rt::SetUnitProperty(kWindow, Unit(1), probe_property::kFont, 6, Pointer(face.get()));
    EXPECT_EQ(probe.font.face(), "Sans");
    rt::SetUnitProperty(kWindow, Unit(1), probe_property::kFont, 1, 1);
    EXPECT_EQ(probe.font.weight, 700);
    EXPECT_EQ(probe.font.italic, 1);
    EXPECT_EQ(probe.font.face(), "Sans");
    rt::SetUnitProperty(kWindow, Unit(1), probe_property::kFont, 6, 0);
    EXPECT_EQ(probe.font.face(), rt::Gbk("宋体"));
    EXPECT_EQ(TakeBytes(rt::GetUnitProperty(kWindow, Unit(1), probe_property::kFont, -1)), probe.font.bytes());
}

// The change replaces the unit object but keeps its control id, its caption (taken from the old
// unit's data image), its moved position (33, 10) and its visibility. Event suspension is back to
// 0 afterwards. The old widget is hidden at once and deleted by CollectGarbage.
TEST(UnitProperties, AChangeThatAsksForRecreationReplacesTheUnitInPlace) {
    WindowTestProgram p;
    p.Start({PropertyWindow()});
    ASSERT_TRUE(rt::LoadWindow(kWindow));
    ProbeUnit* old = p.probe(kWindow, Unit(1));
    rt::Text caption = rt::Text::Copy(rt::Gbk("保留"));
    rt::SetUnitProperty(kWindow, Unit(1), probe_property::kCaption, -1, Pointer(caption.get()));
    rt::SetUnitProperty(kWindow, Unit(1), cp::kLeft, -1, 33);
    int32_t controlId = old->controlId();

    rt::SetUnitProperty(kWindow, Unit(1), probe_property::kRecreate, -1, 1);
    ProbeUnit* fresh = p.probe(kWindow, Unit(1));
    ASSERT_NE(fresh, old);
    EXPECT_EQ(fresh->controlId(), controlId);
    EXPECT_EQ(fresh->caption, rt::Gbk("保留")); // from the old unit's data image
    EXPECT_EQ(fresh->widget()->pos(), QPoint(33, 10));
    EXPECT_TRUE(fresh->widget()->isVisible());
    EXPECT_EQ(rt::RuntimeApp::Instance().eventSuspension.load(), 0);
    QPointer<QWidget> oldWidget = old->widget();
    EXPECT_FALSE(oldWidget->isVisible());
    p.system().CollectGarbage();
    EXPECT_TRUE(oldWidget.isNull());
}

// The title reads back converted from GBK. Qt hides a widget whose window flags change, so the
// visibility check shows the window was shown again after always-on-top was set.
TEST(UnitProperties, WindowTypePropertiesApplyToTheWindow) {
    WindowTestProgram p;
    p.Start({PropertyWindow()});
    ASSERT_TRUE(rt::LoadWindow(kWindow));
    QWidget* top = p.topLevel(kWindow);
    EXPECT_EQ(TakeText(rt::GetUnitProperty(kWindow, kSelf, rt::window_property::kTitle, -1)), "窗口");
    rt::Text title = rt::Text::Copy(rt::Gbk("已完成"));
    rt::SetUnitProperty(kWindow, kSelf, rt::window_property::kTitle, -1, Pointer(title.get()));
    EXPECT_EQ(top->windowTitle(), QString::fromUtf8("已完成"));
    rt::SetUnitProperty(kWindow, kSelf, rt::window_property::kAlwaysOnTop, -1, 1);
    EXPECT_TRUE(top->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(top->isVisible());
    EXPECT_EQ(rt::GetUnitProperty(kWindow, kSelf, rt::window_property::kBorder, -1),
              static_cast<uint32_t>(rt::WindowBorder::Fixed));
}

} // namespace
} // namespace window_tests
