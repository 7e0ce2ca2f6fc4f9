// The drag-and-drop object: its block and properties, RegisterWindow, the
// acceptance test and effects, and the events a drop raises.

#include "ListViewFixtures.h"

#include "runtime/Gbk.h"
#include "units/DragDropLibrary.h"

#include <QDropEvent>
#include <QMimeData>
#include <QTableView>
#include <QUrl>

using namespace units;
using units_test::kDragDropObjectId;
using units_test::kListId;
using units_test::kWindowId;

namespace {

// Every action a source can offer. With it as the default for drag(), the held keys alone choose
// the effect; with no keys that is Copy.
constexpr Qt::DropActions kAllActions = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;

// Each path becomes a local-file URL, kept in the given order. This is the form a files-accepting
// target raises as event 3, and a URL-only target ignores.
std::unique_ptr<QMimeData> Files(const std::vector<QString>& paths) {
    auto data = std::make_unique<QMimeData>();
    QList<QUrl> urls;
    for (const QString& path : paths)
        urls.push_back(QUrl::fromLocalFile(path));
    data->setUrls(urls);
    return data;
}

// Mime data holding only plain text.
std::unique_ptr<QMimeData> Text(const QString& text) {
    auto data = std::make_unique<QMimeData>();
    data->setText(text);
    return data;
}

// Shows a 774×457 parent, then creates the tool's list view and drag-and-drop object from their
// stored records and adds both to a UnitHost. listHandle is the handle RegisterWindow takes to
// name the list. host.events logs what the object raises.
class DragDropObjectTest : public ::testing::Test {
protected:
    void SetUp() override {
        window.resize(774, 457);
        window.show();
        list = units_test::CreateListView(
            units_test::CreateInfoFor(units_test::StoredToolUnit(kListId), kListId, &window));
        ASSERT_TRUE(list);
        listHandle = host.add(*list);
        target = units_test::CreateDragDropObject(
            units_test::CreateInfoFor(units_test::StoredToolUnit(kDragDropObjectId), kDragDropObjectId, &window));
        ASSERT_TRUE(target);
        host.add(*target);
    }

    // target is checked because DestroyingTheObjectEndsItsRegistration removes and resets it
    // itself.
    void TearDown() override {
        if (target)
            host.remove(*target);
        host.remove(*list);
    }

    // Window and unit id of the object, in the form the call:: helpers take as their first
    // argument.
    rt::Triplet targetRef() const { return call::DragDropObjectRef(kWindowId, kDragDropObjectId); }
    QWidget* listWidget() const { return list->widget(); }

    // Writes acceptance properties 0 to 3 (text, html, url, files) through the type's
    // PropertyChanged operation, each as word 1 or 0, and expects 0 from every write. For example
    // {true,false,false,false} writes 1, 0, 0, 0.
    void accept(DropAcceptance flags) {
        auto change =
            rt::FindOperation<rt::op::PropertyChanged>(&DragDropLibrary().dataTypes[0], rt::op::kPropertyChanged);
        const bool values[] = {flags.text, flags.html, flags.url, flags.files};
        for (int32_t i = 0; i < 4; ++i)
            EXPECT_EQ(change(*target, i, rt::PropertyValue{values[i] ? 1u : 0u, {}}), 0);
    }

    // Enter, move and drop over the registered widget; answers the enter event's effect.
    struct Outcome {
        bool enterAccepted;
        Qt::DropAction enterEffect;
        Qt::DropAction moveEffect;
        bool dropAccepted;
        Qt::DropAction dropEffect;
    };
    // Sends enter, move and drop at one point, synchronously through sendEvent. All three share
    // the mime data, keys and allowed actions; over defaults to the list widget. Outcome holds
    // acceptance and action of enter and drop, and the move's action, each read after its event
    // was handled.
    Outcome drag(const QMimeData& data, Qt::KeyboardModifiers keys = {}, Qt::DropActions allowed = kAllActions,
                 QWidget* over = nullptr) {
        QWidget* widget = over ? over : listWidget();
        QPoint at(20, 60);
        // Enter comes first because the filter decides there whether the data is acceptable. A
        // drop with no enter before it raises nothing, as LeavingForgetsTheDrag shows.
        QDragEnterEvent enter(at, allowed, &data, Qt::LeftButton, keys);
        QCoreApplication::sendEvent(widget, &enter);
        QDragMoveEvent move(at, allowed, &data, Qt::LeftButton, keys);
        QCoreApplication::sendEvent(widget, &move);
        QDropEvent drop(at, allowed, &data, Qt::LeftButton, keys);
        QCoreApplication::sendEvent(widget, &drop);
        return {enter.isAccepted(), enter.dropAction(), move.dropAction(), drop.isAccepted(), drop.dropAction()};
    }

    // Turns each logged event into its index and its one text, checking that every event is typed,
    // comes from this window and object, and carries exactly one text. Indexes seen here: 0 text,
    // 1 html, 2 URL, 3 files.
    std::vector<std::pair<int32_t, std::string>> raised() const {
        std::vector<std::pair<int32_t, std::string>> out;
        for (const auto& e : host.events) {
            EXPECT_TRUE(e.typed);
            EXPECT_EQ(e.windowId, kWindowId);
            EXPECT_EQ(e.unitId, kDragDropObjectId);
            EXPECT_EQ(e.texts.size(), 1u);
            // An event without texts gives an empty string, so the size expectation reports it
            // instead of front() reading an empty vector.
            out.emplace_back(e.index, e.texts.empty() ? std::string() : e.texts.front());
        }
        return out;
    }

    units_test::UnitHost host;
    QWidget window;
    std::unique_ptr<ListView> list;
    // Declared after list, so it is destroyed first, while the list widget it registered on still
    // exists.
    std::unique_ptr<DragDropObject> target;
    int32_t listHandle = 0;
};

using Raised = std::vector<std::pair<int32_t, std::string>>;

} // namespace

// --- Block, properties, registration ----------------------------------------------------------

TEST(DragDropObjectBlock, RoundTripsAndRejectsANewerVersionOrAShortBlock) {
    DropAcceptance accept{true, false, true, false};
    auto read = ReadDragDropObjectBlock(WriteDragDropObjectBlock(accept));
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(read.value(), accept);
    // An empty block is not an error; it reads as the default, all-false acceptance.
    EXPECT_EQ(ReadDragDropObjectBlock({}).value(), DropAcceptance{});

    std::vector<std::byte> newer = WriteDragDropObjectBlock(accept);
    // Byte 0 set to 2 marks a newer block than the reader takes, and reading fails.
    newer[0] = std::byte{2};
    EXPECT_FALSE(ReadDragDropObjectBlock(newer).ok());
    std::vector<std::byte> shortBlock = WriteDragDropObjectBlock(accept);
    // Cut to 16 bytes, the block is too short to read.
    shortBlock.resize(16);
    EXPECT_FALSE(ReadDragDropObjectBlock(shortBlock).ok());

    units_test::UnitHost host;
    // A newer block also makes creation answer null rather than a default object.
    EXPECT_EQ(units_test::CreateDragDropObject(units_test::CreateInfoFor(newer, kDragDropObjectId, nullptr)), nullptr);
}

TEST_F(DragDropObjectTest, TheToolsObjectAcceptsFilesOnlyAndPropertyWritesReachTheDropTarget) {
    // The tool's stored record accepts files only, and the object has no widget of its own.
    EXPECT_EQ(target->filter().acceptance(), (DropAcceptance{false, false, false, true}));
    EXPECT_EQ(target->widget(), nullptr); // a function unit has no visible window

    // After one write, the filter, GetProperty (property 0 gives 1, property 3 gives 0) and the
    // saved block all agree.
    accept({true, false, false, false});
    EXPECT_EQ(target->filter().acceptance(), (DropAcceptance{true, false, false, false}));
    auto get = rt::FindOperation<rt::op::GetProperty>(&DragDropLibrary().dataTypes[0], rt::op::kGetProperty);
    EXPECT_EQ(get(*target, 0).word, 1u);
    EXPECT_EQ(get(*target, 3).word, 0u);
    EXPECT_EQ(ReadDragDropObjectBlock(target->allData()).value(), (DropAcceptance{true, false, false, false}));
}

TEST_F(DragDropObjectTest, RegisterWindowSucceedsOnceAndThenAnswersFalse) {
    // The first call records the list's handle and turns on its acceptDrops. A second call on the
    // same object answers false even for the same handle.
    EXPECT_TRUE(call::RegisterWindow(targetRef(), listHandle));
    EXPECT_EQ(target->registeredHandle(), listHandle);
    EXPECT_TRUE(listWidget()->acceptDrops());
    EXPECT_FALSE(call::RegisterWindow(targetRef(), listHandle));
}

TEST_F(DragDropObjectTest, AFailedRegistrationIsRecordedSoLaterCallsAnswerFalse) {
    EXPECT_FALSE(call::RegisterWindow(targetRef(), 0x7777)); // no such window
    // The earlier failure stays recorded, so even the real handle is refused and the list never
    // takes drops.
    EXPECT_FALSE(call::RegisterWindow(targetRef(), listHandle));
    EXPECT_FALSE(listWidget()->acceptDrops());
}

TEST_F(DragDropObjectTest, AWindowThatIsAlreadyADropTargetIsRefused) {
    ASSERT_TRUE(call::RegisterWindow(targetRef(), listHandle));
    constexpr uint32_t kOtherId = 0x1601000A;
    // A second object, built from an empty block on the same window, tries to take the list the
    // first object already holds.
    auto other =
        units_test::CreateDragDropObject(units_test::CreateInfoFor(std::vector<std::byte>{}, kOtherId, &window));
    host.add(*other);
    EXPECT_FALSE(call::RegisterWindow(call::DragDropObjectRef(kWindowId, kOtherId), listHandle));
    host.remove(*other);
}

// --- Drops ---------------------------------------------------------------------------------------

TEST_F(DragDropObjectTest, OneFileArrivesAsItsPathAndSeveralEachWithALineBreak) {
    ASSERT_TRUE(call::RegisterWindow(targetRef(), listHandle));
    // One file with no keys and every action allowed gets Copy. Event 3 carries the path alone,
    // with no line break.
    Outcome one = drag(*Files({"/tmp/numbers.txt"}));
    EXPECT_TRUE(one.enterAccepted);
    EXPECT_EQ(one.enterEffect, Qt::CopyAction);
    EXPECT_EQ(raised(), (Raised{{3, "/tmp/numbers.txt"}}));

    host.events.clear();
    // Several files: every path, the last included, is followed by CRLF, and a path GBK can hold
    // arrives in GBK.
    drag(*Files({"/tmp/a.txt", QString::fromUtf8("/tmp/快递 单号.txt"), "/srv/c"}));
    EXPECT_EQ(raised(), (Raised{{3, "/tmp/a.txt\r\n" + rt::Gbk("/tmp/快递 单号.txt") + "\r\n/srv/c\r\n"}}));

    // A path GBK cannot hold arrives whole, in the runtime's path form.
    host.events.clear();
    // A path with characters outside GBK arrives as PathFromSystem of the path, and PathToSystem
    // turns it back into the original.
    drag(*Files({QString::fromUtf8("/tmp/søren 😀/#1%.txt")}));
    EXPECT_EQ(raised(), (Raised{{3, rt::PathFromSystem("/tmp/søren 😀/#1%.txt")}}));
    EXPECT_EQ(rt::PathToSystem(raised().front().second), "/tmp/søren 😀/#1%.txt");
}

TEST_F(DragDropObjectTest, TextOverAFilesOnlyTargetHasNoEffectAndRaisesNothing) {
    ASSERT_TRUE(call::RegisterWindow(targetRef(), listHandle));
    Outcome outcome = drag(*Text("1234567890"));
    // Refused at enter: the widget sees no more of this drag.
    EXPECT_FALSE(outcome.enterAccepted);
    EXPECT_EQ(outcome.enterEffect, Qt::IgnoreAction);
    EXPECT_FALSE(outcome.dropAccepted);
    EXPECT_TRUE(host.events.empty());
}

TEST_F(DragDropObjectTest, CtrlShiftIsRefusedAndALinkOnlySourceIsAcceptedAsLink) {
    ASSERT_TRUE(call::RegisterWindow(targetRef(), listHandle));
    // Ctrl and Shift together: enter is accepted because the data fits, but enter, move and drop
    // all get IgnoreAction and nothing is raised.
    Outcome refused = drag(*Files({"/tmp/a"}), Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(refused.enterAccepted) << "the data is acceptable; only the keys refuse it";
    EXPECT_EQ(refused.enterEffect, Qt::IgnoreAction);
    EXPECT_EQ(refused.moveEffect, Qt::IgnoreAction);
    EXPECT_EQ(refused.dropEffect, Qt::IgnoreAction);
    EXPECT_TRUE(host.events.empty());

    // A source that allows only Link gets Link, and the drop still raises the file event.
    Outcome link = drag(*Files({"/tmp/a"}), {}, Qt::LinkAction);
    EXPECT_EQ(link.enterEffect, Qt::LinkAction);
    EXPECT_EQ(link.dropEffect, Qt::LinkAction);
    EXPECT_EQ(raised(), (Raised{{3, "/tmp/a"}}));
}

// The rules the table pins down: unacceptable data gives IgnoreAction. With no keys the first
// allowed of Copy, Move and Link is chosen, so Move|Link gives Move. Ctrl asks for Copy and Shift
// for Move, and each gives IgnoreAction when the source does not allow it. Both together give
// IgnoreAction. Other modifiers count as none, so Alt with Move allowed gives Move.
TEST(DropEffect, FollowsTheKeysAndWhatTheSourceAllows) {
    const Qt::KeyboardModifiers none, ctrl = Qt::ControlModifier, shift = Qt::ShiftModifier, both = ctrl | shift;
    struct Case {
        bool acceptable;
        Qt::KeyboardModifiers keys;
        Qt::DropActions allowed;
        Qt::DropAction effect;
    };
    const Case cases[] = {
        {false, none, kAllActions, Qt::IgnoreAction},
        {true, none, kAllActions, Qt::CopyAction},
        {true, none, Qt::MoveAction | Qt::LinkAction, Qt::MoveAction},
        {true, none, Qt::LinkAction, Qt::LinkAction},
        {true, none, {}, Qt::IgnoreAction},
        {true, ctrl, kAllActions, Qt::CopyAction},
        {true, ctrl, Qt::MoveAction, Qt::IgnoreAction},
        {true, shift, kAllActions, Qt::MoveAction},
        {true, shift, Qt::CopyAction, Qt::IgnoreAction},
        {true, both, kAllActions, Qt::IgnoreAction},
        {true, Qt::AltModifier, Qt::MoveAction, Qt::MoveAction}, // other keys choose nothing
    };
    // On failure the message prints the case's inputs as integers.
    for (const Case& c : cases)
        EXPECT_EQ(DropEffect(c.acceptable, c.keys, c.allowed), c.effect)
            << c.acceptable << " keys " << c.keys.toInt() << " allowed " << c.allowed.toInt();
}

TEST_F(DragDropObjectTest, ADropIsAnsweredRefusedSoAMoveNeverCostsTheSourceItsData) {
    ASSERT_TRUE(call::RegisterWindow(targetRef(), listHandle));
    // With Shift the effect is Move, but the drop is left unaccepted; the event is still raised
    // exactly once.
    Outcome moved = drag(*Files({"/tmp/a"}), Qt::ShiftModifier);
    EXPECT_EQ(moved.dropEffect, Qt::MoveAction);
    EXPECT_FALSE(moved.dropAccepted);
    EXPECT_EQ(host.events.size(), 1u);
}

TEST_F(DragDropObjectTest, ABrowserSelectionRaisesOnlyHtmlAndPlainTextAloneAcceptsItSilently) {
    ASSERT_TRUE(call::RegisterWindow(targetRef(), listHandle));
    QMimeData selection;
    selection.setText("plain");
    selection.setHtml("<b>bold</b>");

    // Text plus HTML with text and html accepted raises only the html event (1). With text alone
    // accepted, the same data still gets Copy at enter but raises nothing.
    accept({true, true, false, false});
    drag(selection);
    EXPECT_EQ(raised(), (Raised{{1, "<b>bold</b>"}}));

    host.events.clear();
    accept({true, false, false, false});
    Outcome outcome = drag(selection);
    EXPECT_EQ(outcome.enterEffect, Qt::CopyAction);
    EXPECT_TRUE(host.events.empty());
}

TEST_F(DragDropObjectTest, HtmlArrivesInGbkWithPlainSpacesForNoBreakSpaces) {
    ASSERT_TRUE(call::RegisterWindow(targetRef(), listHandle));
    accept({false, true, false, false});
    QMimeData html;
    // Each U+00A0 becomes an ordinary space before conversion to GBK, so the two trailing ones
    // become two spaces.
    html.setHtml(QString::fromUtf8("<p>快递\u00A0单号\u00A0\u00A0</p>"));
    drag(html);
    EXPECT_EQ(raised(), (Raised{{1, rt::Gbk("<p>快递 单号  </p>")}}));
}

TEST_F(DragDropObjectTest, UrlsComeFromTheMozillaFormatOrAUriListThatIsNotFiles) {
    ASSERT_TRUE(call::RegisterWindow(targetRef(), listHandle));
    accept({false, false, true, false});
    QMimeData mozilla;
    // The text/x-moz-url data is the string's UTF-16 code units, two bytes per character, holding
    // "URL\ntitle". Only the part before the line break is raised.
    QString entry = "https://example.com/track?n=1\nTracking";
    mozilla.setData("text/x-moz-url", QByteArray(reinterpret_cast<const char*>(entry.utf16()), entry.size() * 2));
    drag(mozilla);
    QMimeData uriList;
    // A plain http URL set as a URI list is raised as a URL.
    uriList.setUrls({QUrl("http://example.org/a")});
    drag(uriList);
    drag(*Files({"/tmp/a"})); // a file is not a URL
    EXPECT_EQ(raised(), (Raised{{2, "https://example.com/track?n=1"}, {2, "http://example.org/a"}}));
}

TEST_F(DragDropObjectTest, ADropOfSeveralAcceptedFormatsRaisesThemInOrder) {
    ASSERT_TRUE(call::RegisterWindow(targetRef(), listHandle));
    accept({true, true, true, true});
    QMimeData data;
    // The same format given as 8-bit bytes still yields the URL before the line break.
    data.setData("text/x-moz-url", QByteArray("http://example.org/x\ntitle"));
    data.setUrls({QUrl::fromLocalFile("/tmp/f")});
    data.setText("words");
    drag(data);
    // Events come text (0), URL (2), files (3). The file URL in the URI list is raised only as a
    // file, not also as a URL.
    EXPECT_EQ(raised(), (Raised{{0, "words"}, {2, "http://example.org/x"}, {3, "/tmp/f"}}));
}

TEST_F(DragDropObjectTest, LeavingForgetsTheDrag) {
    ASSERT_TRUE(call::RegisterWindow(targetRef(), listHandle));
    auto files = Files({"/tmp/a"});
    // Enter alone sets the filter's acceptable flag and a leave clears it, so the drop sent
    // afterwards raises nothing.
    QDragEnterEvent enter(QPoint(5, 5), kAllActions, files.get(), Qt::LeftButton, {});
    QCoreApplication::sendEvent(listWidget(), &enter);
    EXPECT_TRUE(target->filter().acceptable());
    QDragLeaveEvent leave;
    QCoreApplication::sendEvent(listWidget(), &leave);
    EXPECT_FALSE(target->filter().acceptable());
    QDropEvent drop(QPointF(5, 5), kAllActions, files.get(), Qt::LeftButton, {});
    QCoreApplication::sendEvent(listWidget(), &drop);
    EXPECT_TRUE(host.events.empty());
}

TEST_F(DragDropObjectTest, AScrollingViewTakesDropsOnItsViewport) {
    constexpr uint32_t kTableId = 0x1601000B;
    // A plain QTableView wrapped as a unit with an empty block. Registering it sets acceptDrops on
    // its viewport, and a drag sent to the viewport raises the file event.
    rt::UnitCreateInfo info = units_test::CreateInfoFor(std::vector<std::byte>{}, kTableId, &window);
    auto* table = new QTableView(&window);
    rt::UnitObject tableUnit(info, table);
    int32_t handle = host.add(tableUnit);
    ASSERT_TRUE(call::RegisterWindow(targetRef(), handle));
    EXPECT_TRUE(table->viewport()->acceptDrops());
    drag(*Files({"/tmp/v"}), {}, kAllActions, table->viewport());
    EXPECT_EQ(raised(), (Raised{{3, "/tmp/v"}}));
    host.remove(tableUnit);
}

TEST_F(DragDropObjectTest, DestroyingTheObjectEndsItsRegistration) {
    ASSERT_TRUE(call::RegisterWindow(targetRef(), listHandle));
    // Removing and destroying the object turns the list's acceptDrops off, so a later enter is
    // refused and nothing is raised.
    host.remove(*target);
    target.reset();
    EXPECT_FALSE(listWidget()->acceptDrops());
    Outcome outcome = drag(*Files({"/tmp/a"}));
    EXPECT_FALSE(outcome.enterAccepted);
    EXPECT_TRUE(host.events.empty());
}
