// The form descriptions: every component of the main window and the clock window is there, with
// the class, captions, sizes, fonts and tab order that the window classes build on.
#include "ui_MainForm.h"
#include "ui_WSampleTimer.h"

#include <QFontMetrics>
#include <QImage>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

#include <ostream>
#include <vector>

namespace {

// Sets the generated description up on a plain QWidget rather than on TMainForm, so these tests
// see what the description itself yields, before a window class has changed anything. Google Test
// builds a fresh fixture for each test, so a test may switch pages or show the form without
// affecting the next one.
class MainFormTest : public testing::Test
{
protected:
    // setupUi hangs the controls and actions below Form. The pointers in Ui own nothing and are
    // valid for as long as Form lives, which deletes its children when it goes.
    MainFormTest() { Ui.setupUi(&Form); }

    template<typename T = QWidget> T *Find(const char *name) const
    {
        return Form.findChild<T *>(name);
    }

    QWidget Form;
    Ui::TMainForm Ui;
};

// One expected object of the form. The strings are literals, so copies of a row that Google Test
// keeps as the parameter stay valid.
struct Component
{
    // Serves both as the object name to look up and as the suffix of the test name, so it must be
    // unique in the table and consist of letters, digits and underscores.
    const char *Name;
    // Compared with the class name from the meta-object, which is that of the most derived class
    // declaring Q_OBJECT. A row saying QFrame therefore fails for a derived class with a
    // meta-object of its own.
    const char *ClassName;
    const char *Owner; //!< the nearest named widget that holds it
};

// Google Test finds this by argument-dependent lookup. Without it a parameter would be printed as
// raw bytes, here the addresses of the three strings.
void PrintTo(const Component &c, std::ostream *os)
{
    *os << c.Name;
}

// Each row becomes a test of its own. The order of rows does not matter, but a component added to
// the form is checked for class and owner only once it has a row here.
const Component Components[] = {
    { "PageControl1", "TPageControl", "MainForm" },
    { "TabSheet1", "TTabSheet", "PageControl1" },
    { "drawMode", "TRadioGroup", "TabSheet1" },
    { "eventTimeSource", "TRadioGroup", "TabSheet1" },
    { "Execute", "QPushButton", "TabSheet1" },
    { "comKeyPort", "QComboBox", "TabSheet1" },
    { "TabSheet2", "TTabSheet", "PageControl1" },
    { "Log", "TMemo", "TabSheet2" },
    { "Panel2", "QFrame", "TabSheet2" },
    { "Button1", "QPushButton", "Panel2" },
    { "Button2", "QPushButton", "Panel2" },
    { "Bevel1", "QFrame", "Panel2" },
    { "Button3", "QPushButton", "Panel2" },
    { "TabSheet3", "TTabSheet", "PageControl1" },
    { "panelEventSource_Keyboard", "QFrame", "TabSheet3" },
    { "Panel1", "QFrame", "panelEventSource_Keyboard" },
    { "ResetEvents", "QPushButton", "Panel1" },
    { "sgKeyboard", "TStringGrid", "panelEventSource_Keyboard" },
    { "panelEventSource_ExternalTimer", "QFrame", "TabSheet3" },
    { "pagesTimer", "TPageControl", "panelEventSource_ExternalTimer" },
    { "TabSheet4", "TTabSheet", "pagesTimer" },
    { "Panel3", "QFrame", "TabSheet4" },
    { "meTimerSysTime", "TMaskEdit", "Panel3" },
    { "meTimeFixTime", "TMaskEdit", "Panel3" },
    { "Button4", "QPushButton", "Panel3" },
    { "sgTimerCalibration", "TStringGrid", "TabSheet4" },
    { "TabSheet5", "TTabSheet", "pagesTimer" },
    { "Panel4", "QFrame", "TabSheet5" },
    { "meTimerResult", "TMaskEdit", "Panel4" },
    { "sgTimerResults", "TStringGrid", "TabSheet5" },
    { "TabSheet6", "TTabSheet", "pagesTimer" },
    { "sgTimerSummary", "TStringGrid", "TabSheet6" },
    { "TabSheet9", "TTabSheet", "PageControl1" },
    { "settingsParameters", "TValueListEditor", "TabSheet9" },
    { "Panel5", "QFrame", "TabSheet9" },
    { "btnCommitSettings", "QPushButton", "Panel5" },
    { "TabSheet7", "TTabSheet", "PageControl1" },
    { "RichEdit1", "TRichEdit", "TabSheet7" },
    { "Memo1", "TMemo", "TabSheet7" },
    { "TabSheet8", "TTabSheet", "PageControl1" },
    { "BeginExecution", "QAction", "MainForm" },
    { "ProtocolSave", "QAction", "MainForm" },
    { "ProtocolClear", "QAction", "MainForm" },
    { "EditCut", "QAction", "MainForm" },
    { "EditCopy", "QAction", "MainForm" },
    { "EditPaste", "QAction", "MainForm" },
    { "EditSelectAll", "QAction", "MainForm" },
    { "EditUndo", "QAction", "MainForm" },
    { "EditDelete", "QAction", "MainForm" },
};

// Adds the parameter through WithParamInterface because MainFormTest already derives from
// testing::Test; TestWithParam would bring in a second Test base.
class MainFormComponentTest : public MainFormTest, public testing::WithParamInterface<Component>
{ };

// Climbs from the parent upwards past objects that have no name or one that Qt gave its own
// helpers. A page of a tab widget, for instance, sits in a stacked widget named
// qt_tabwidget_stackedwidget, so TabSheet1 yields PageControl1 and not that helper.
QString OwnerName(const QObject &component)
{
    const QObject *owner = component.parent();
    while (owner && (owner->objectName().isEmpty() || owner->objectName().startsWith("qt_")))
        owner = owner->parent();
    // An empty result means that no named ancestor exists. No row expects that, so such a
    // component fails the comparison.
    return owner ? owner->objectName() : QString();
}

TEST_P(MainFormComponentTest, ExistsWithItsClassAndOwner)
{
    // Searches for QObject, not QWidget, because the table also lists QAction objects. The search
    // covers all levels below Form.
    const QObject *component = Form.findChild<QObject *>(GetParam().Name);
    // Has to be an ASSERT, since the next lines dereference the pointer.
    ASSERT_NE(component, nullptr);
    EXPECT_STREQ(component->metaObject()->className(), GetParam().ClassName);
    EXPECT_EQ(OwnerName(*component).toStdString(), GetParam().Owner);
}

// With the empty prefix and this name generator a test is called, for example,
// MainFormComponentTest.ExistsWithItsClassAndOwner/Execute, so one component can be picked with a
// filter.
INSTANTIATE_TEST_SUITE_P(, MainFormComponentTest, testing::ValuesIn(Components),
    [](const testing::TestParamInfo<Component> &info) { return info.param.Name; });

// Joins object name and caption for each tab in tab order, so one comparison catches a wrong
// caption, a moved page and two pages whose captions were swapped.
QStringList PageCaptions(const QTabWidget &pages)
{
    QStringList captions;
    for (int i = 0; i < pages.count(); ++i)
        captions.append(pages.widget(i)->objectName() + " " + pages.tabText(i));
    return captions;
}

TEST_F(MainFormTest, WindowAndPages)
{
    EXPECT_EQ(Form.objectName(), "MainForm");
    EXPECT_EQ(Form.windowTitle(), "Velnara");
    EXPECT_EQ(Form.size(), QSize(652, 479));
    // The position in this list is the page index that the layout and tab order tests use. The
    // numbers in the names do not follow it: index 3 is TabSheet9 and index 4 is TabSheet7.
    EXPECT_EQ(PageCaptions(*Ui.PageControl1),
        QStringList(
            { "TabSheet1 Установки", "TabSheet2 Протокол работы", "TabSheet3 Обработка результатов",
                "TabSheet9 Настройки", "TabSheet7 О программе", "TabSheet8 Помощь" }));
    EXPECT_EQ(PageCaptions(*Ui.pagesTimer),
        QStringList({ "TabSheet4 Калибровка", "TabSheet5 Результаты", "TabSheet6 Таблица" }));
    EXPECT_EQ(Ui.PageControl1->ActivePageIndex(), 0);
    EXPECT_EQ(Ui.pagesTimer->ActivePageIndex(), 0);
    // children() also lists layouts and other objects that are not widgets, so even an empty
    // layout on this page would fail.
    EXPECT_TRUE(Ui.TabSheet8->children().isEmpty()) << "the Help page has no controls";
    EXPECT_EQ(Ui.pagesTimer->parent(), Ui.panelEventSource_ExternalTimer);
}

TEST_F(MainFormTest, SetUpPage)
{
    // The blanks at both ends belong to the caption and are compared too.
    EXPECT_EQ(Ui.drawMode->title(), " Способ прорисовки площадки ");
    EXPECT_EQ(Ui.drawMode->Items(),
        QStringList({ "Сплошная заливка", "Протяжённый объект", "Точечный объект",
            "Поле звёзд, покрывается самая яркая", "Поле звёзд, покрывается случайная",
            "Поле звёзд, возможно, покрывается случайная" }));
    EXPECT_EQ(Ui.drawMode->ItemIndex(), 0);
    EXPECT_EQ(Ui.eventTimeSource->title(), " Источник информации о фиксации ");
    EXPECT_EQ(Ui.eventTimeSource->Items(),
        QStringList({ "Клавиатура (клавиша пробела)", "COM-кнопка", "Секундомер" }));
    EXPECT_EQ(Ui.eventTimeSource->ItemIndex(), 0);
    EXPECT_EQ(Ui.Execute->text(), "Начать");
    // isHidden asks for the control's own state. The form is not shown in this test, so isVisible
    // would be false for every control and prove nothing.
    EXPECT_TRUE(Ui.comKeyPort->isHidden());
    EXPECT_FALSE(Ui.comKeyPort->isEditable());
}

TEST_F(MainFormTest, CaptionsOfButtons)
{
    const std::pair<QPushButton *, QString> buttons[] = {
        { Ui.Button1, "Сохранить" },
        { Ui.Button2, "Очистить" },
        { Ui.Button3, "Сбросить" },
        { Ui.ResetEvents, "Сбросить" },
        { Ui.Button4, "Показать таймер" },
        { Ui.btnCommitSettings, "Верно" },
    };
    for (const auto &[button, caption] : buttons)
        EXPECT_EQ(button->text(), caption) << button->objectName().toStdString();
    EXPECT_EQ(Ui.btnCommitSettings->width(), 75);
    EXPECT_EQ(Ui.Bevel1->frameShape(), QFrame::VLine);
}

TEST_F(MainFormTest, Actions)
{
    struct ActionCase
    {
        QAction *Action;
        QString Text;
        QKeySequence Shortcut;
    };
    // An action without a shortcut compares equal to an empty QKeySequence, as ProtocolClear does.
    const ActionCase actions[] = {
        { Ui.BeginExecution, "Начать", QKeySequence(Qt::Key_F9) },
        { Ui.ProtocolSave, "Сохранить", QKeySequence(Qt::CTRL | Qt::Key_S) },
        { Ui.ProtocolClear, "Очистить", QKeySequence() },
        { Ui.EditCut, "Cut", QKeySequence(Qt::CTRL | Qt::Key_X) },
        { Ui.EditCopy, "Copy", QKeySequence(Qt::CTRL | Qt::Key_C) },
        { Ui.EditPaste, "Paste", QKeySequence(Qt::CTRL | Qt::Key_V) },
        { Ui.EditSelectAll, "Select All", QKeySequence(Qt::CTRL | Qt::Key_A) },
        { Ui.EditUndo, "Undo", QKeySequence(Qt::CTRL | Qt::Key_Z) },
        { Ui.EditDelete, "Delete", QKeySequence(Qt::Key_Delete) },
    };
    for (const ActionCase &c : actions) {
        SCOPED_TRACE(c.Action->objectName().toStdString());
        EXPECT_EQ(c.Action->text(), c.Text);
        EXPECT_EQ(c.Action->shortcut(), c.Shortcut);
    }
    // Compares the actions added to the form itself, in order. The Edit actions are children of
    // the form but not in this list, so their shortcuts do not work through the form.
    EXPECT_EQ(
        Form.actions(), QList<QAction *>({ Ui.BeginExecution, Ui.ProtocolSave, Ui.ProtocolClear }));
}

// The values are read by property name. An unknown name gives an invalid QVariant, which converts
// to 0, false or an empty string, so an expected value other than these also shows that the
// property exists.
TEST_F(MainFormTest, GridsAndEditsCarryTheirProperties)
{
    struct GridCase
    {
        QWidget *Grid;
        int ColCount;
        // One width per column, as a single comma-separated string: the six entries 87 to 20 go
        // with a ColCount of 6, and "112,114" with a ColCount of 2.
        const char *ColWidths;
        bool RowSelect;
    };
    const GridCase grids[] = {
        { Ui.sgKeyboard, 6, "87,98,92,95,54,20", false },
        { Ui.sgTimerCalibration, 2, "112,114", true },
        { Ui.sgTimerResults, 1, "112", true },
        { Ui.sgTimerSummary, 6, "87,98,92,95,54,20", false },
    };
    for (const GridCase &c : grids) {
        SCOPED_TRACE(c.Grid->objectName().toStdString());
        EXPECT_EQ(c.Grid->property("ColCount").toInt(), c.ColCount);
        EXPECT_EQ(c.Grid->property("RowCount").toInt(), 5);
        EXPECT_EQ(c.Grid->property("DefaultRowHeight").toInt(), 18);
        EXPECT_EQ(c.Grid->property("ColWidthsText").toString(), c.ColWidths);
        EXPECT_EQ(c.Grid->property("RowSelect").toBool(), c.RowSelect);
    }

    struct EditCase
    {
        QLineEdit *Edit;
        const char *Mask;
        // Equals the length of the mask up to its first semicolon: 99:99:99.999 has 12 characters,
        // 99:99:99.99 has 11.
        int MaxLength;
    };
    const EditCase edits[] = {
        { Ui.meTimerSysTime, "99:99:99.999;1;0", 12 },
        { Ui.meTimeFixTime, "99:99:99.99;1;0", 11 },
        { Ui.meTimerResult, "99:99:99.99;1;0", 11 },
    };
    for (const EditCase &c : edits) {
        SCOPED_TRACE(c.Edit->objectName().toStdString());
        EXPECT_EQ(c.Edit->property("EditMask").toString(), c.Mask);
        EXPECT_EQ(c.Edit->maxLength(), c.MaxLength);
        EXPECT_EQ(c.Edit->property("Tag").toInt(), 0);
    }

    // Each entry ends in an equals sign with nothing after it: the parameter's name is there, its
    // value is still empty.
    EXPECT_EQ(Ui.settingsParameters->property("Strings").toStringList(),
        QStringList({ "Минимальная длительность покрытия [мс]=",
            "Максимальная длительность покрытия [мс]=" }));
    EXPECT_EQ(Ui.settingsParameters->property("TitleCaptions").toStringList(),
        QStringList({ "Параметр", "Значение" }));
    EXPECT_EQ(Ui.settingsParameters->property("KeyColWidth").toInt(), 270);
}

TEST_F(MainFormTest, MemosAndAboutText)
{
    for (const TMemo *memo : { Ui.Log, Ui.Memo1 }) {
        SCOPED_TRACE(memo->objectName().toStdString());
        EXPECT_EQ(memo->lineWrapMode(), QPlainTextEdit::NoWrap);
        EXPECT_FALSE(memo->isReadOnly());
    }
    EXPECT_TRUE(Ui.Log->toPlainText().isEmpty());
    // The memo holds rich text source as plain characters, so the text starts with the markup
    // itself. The doubled backslash in the literal stands for one.
    EXPECT_TRUE(Ui.Memo1->toPlainText().startsWith(QLatin1String("{\\rtf1")));
    EXPECT_EQ(Ui.Log->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(Ui.Log->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_TRUE(Ui.Memo1->isHidden());
    EXPECT_TRUE(Ui.RichEdit1->isReadOnly());
    EXPECT_EQ(Ui.RichEdit1->frameShape(), QFrame::NoFrame);
}

TEST_F(MainFormTest, Fonts)
{
    // Fonts are read after the form is shown and each widget polished, because a style or an
    // inherited font may be applied as late as that.
    Form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Form));
    for (QWidget *widget : std::vector<QWidget *> { &Form, Ui.Execute, Ui.Log, Ui.sgKeyboard }) {
        widget->ensurePolished();
        SCOPED_TRACE(widget->objectName().toStdString());
        // family() returns the family that was asked for, not the one the system found for it.
        // This passes even where the font is not installed; the next test measures the font really
        // used.
        EXPECT_EQ(widget->font().family(), "MS Sans Serif");
        // pixelSize() is -1 for a font whose size was set in points, so this also requires a size
        // in pixels.
        EXPECT_EQ(widget->font().pixelSize(), 11);
    }
}

// The column widths were chosen for the form's font; where that font is missing, the one that
// stands in for it must be as narrow, or the longest texts of the columns are cut off.
TEST_F(MainFormTest, TheLongestTextsFitTheirColumns)
{
    Form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Form));
    // Pixels a cell needs besides its text. In a column 112 wide the text may thus take up to 106.
    constexpr int CellPadding = 6;
    const struct
    {
        TStringGrid *Grid;
        int Col;
        const char *Text;
    } cases[] = {
        { Ui.sgTimerCalibration, 0, "Системное время" },
        { Ui.sgTimerCalibration, 1, "Секундомер" },
        { Ui.sgTimerResults, 0, "Моменты фиксации" },
        { Ui.sgTimerSummary, 1, "Окончание" },
        { Ui.sgTimerSummary, 2, "Нет калибровки" },
        { Ui.sgTimerSummary, 0, "СКО калибр" },
        { Ui.sgKeyboard, 0, "Ср. знач.:" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Text);
        c.Grid->ensurePolished();
        // Measures with the grid's own font after polishing, so the width is that of whichever
        // font stands in on this machine.
        const int needed
            = QFontMetrics(c.Grid->font()).horizontalAdvance(QString::fromUtf8(c.Text));
        EXPECT_LE(needed + CellPadding, c.Grid->ColWidth(c.Col));
    }
    for (QWidget *edit :
        std::vector<QWidget *> { Ui.meTimerSysTime, Ui.meTimeFixTime, Ui.meTimerResult }) {
        edit->ensurePolished();
        SCOPED_TRACE(edit->objectName().toStdString());
        EXPECT_EQ(edit->font().family(), "Courier New");
        EXPECT_EQ(edit->font().pixelSize(), 13);
    }
}

TEST_F(MainFormTest, BarsKeepTheirHeightsAndGridsFillTheRest)
{
    Form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Form));
    // Page is an index into PageControl1 and SubPage one into pagesTimer. SubPage makes a
    // difference only with Page 2, the page that holds pagesTimer.
    struct BarCase
    {
        int Page;
        int SubPage;
        QWidget *Bar;
        int Height;
        QWidget *Below;
    };
    const BarCase bars[] = {
        { 1, 0, Ui.Panel2, 33, Ui.Log },
        { 2, 0, Ui.Panel1, 32, Ui.sgKeyboard },
        { 2, 0, Ui.Panel3, 37, Ui.sgTimerCalibration },
        { 2, 1, Ui.Panel4, 37, Ui.sgTimerResults },
        { 3, 0, Ui.Panel5, 41, Ui.settingsParameters },
    };
    for (const BarCase &c : bars) {
        SCOPED_TRACE(c.Bar->objectName().toStdString());
        // Both pages must be switched before measuring: currentWidget() below has to be the page
        // that holds the bar, as mapTo accepts only an ancestor.
        Ui.PageControl1->SetActivePageIndex(c.Page);
        Ui.pagesTimer->SetActivePageIndex(c.SubPage);
        const QWidget *page = Ui.PageControl1->currentWidget();
        // Both rectangles are mapped to the page, so they can be compared whatever panels lie in
        // between.
        const QRect bar(c.Bar->mapTo(page, QPoint()), c.Bar->size());
        const QRect below(c.Below->mapTo(page, QPoint()), c.Below->size());
        EXPECT_EQ(bar.height(), c.Height);
        EXPECT_EQ(c.Bar->width(), c.Bar->parentWidget()->contentsRect().width());
        EXPECT_EQ(below.width(), bar.width());
        // The bar may be above or below its neighbour but must not overlap it. QRect::bottom() is
        // the last row inside, so a bar of height 33 at the top ends at 32 and a neighbour
        // starting at 33 passes.
        EXPECT_TRUE(bar.bottom() < below.top() || below.bottom() < bar.top());
    }
    // both source panels cover the whole results page; the results page puts one in front
    Ui.PageControl1->SetActivePageIndex(2);
    // geometry() is relative to the parent, here TabSheet3, so covering the page means being equal
    // to its rect().
    EXPECT_EQ(Ui.panelEventSource_Keyboard->geometry(), Ui.TabSheet3->rect());
    EXPECT_EQ(Ui.panelEventSource_ExternalTimer->geometry(), Ui.TabSheet3->rect());
    EXPECT_EQ(Ui.pagesTimer->geometry(), Ui.panelEventSource_ExternalTimer->contentsRect());
    EXPECT_EQ(Ui.sgTimerSummary->parentWidget(), Ui.TabSheet6);
    EXPECT_EQ(Ui.RichEdit1->parentWidget(), Ui.TabSheet7);
}

// Tab enters a group of radio buttons at the checked one, so the tab order test expects that
// button and not the group. Null when none is checked.
QWidget *CheckedButton(const QWidget &group)
{
    for (QRadioButton *button : group.findChildren<QRadioButton *>()) {
        if (button->isChecked())
            return button;
    }
    return nullptr;
}

// Text for failure messages: the class, then the object names from the widget up to its window.
// Null, meaning that no widget has the focus, gives "nothing".
std::string Describe(const QWidget *widget)
{
    if (!widget)
        return "nothing";
    std::string text = widget->metaObject()->className();
    for (; widget; widget = widget->parentWidget())
        text += " " + widget->objectName().toStdString();
    return text;
}

TEST_F(MainFormTest, TabOrder)
{
    Form.show();
    Form.activateWindow();
    // Without an active window there is no focus widget and the key presses below would not reach
    // the controls.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Form));
    struct TabCase
    {
        int Page;
        int SubPage;
        // The first widget is given the focus; each further one must get it after one more Tab.
        // Where the list begins and ends with mainTabs, it shows that the order closes into a
        // ring. Sub-pages 1 and 2 begin at the inner tab bar, as the stretch before it is covered
        // by the row for sub-page 0.
        std::vector<QWidget *> Order;
    };
    QWidget *const mainTabs = Ui.PageControl1->tabBar();
    const TabCase pages[] = {
        { 0, 0,
            { mainTabs, CheckedButton(*Ui.drawMode), CheckedButton(*Ui.eventTimeSource), Ui.Execute,
                mainTabs } },
        { 1, 0, { mainTabs, Ui.Log, Ui.Button1, Ui.Button2, Ui.Button3, mainTabs } },
        { 2, 0,
            { mainTabs, Ui.ResetEvents, Ui.sgKeyboard, Ui.pagesTimer->tabBar(), Ui.meTimerSysTime,
                Ui.meTimeFixTime, Ui.Button4, Ui.sgTimerCalibration, mainTabs } },
        { 2, 1, { Ui.pagesTimer->tabBar(), Ui.meTimerResult, Ui.sgTimerResults, mainTabs } },
        { 2, 2, { Ui.pagesTimer->tabBar(), Ui.sgTimerSummary, mainTabs } },
        { 3, 0, { mainTabs, Ui.settingsParameters, Ui.btnCommitSettings, mainTabs } },
        { 4, 0, { mainTabs, Ui.RichEdit1, mainTabs } },
    };
    for (const TabCase &c : pages) {
        SCOPED_TRACE(testing::Message() << "page " << c.Page << "." << c.SubPage);
        Ui.PageControl1->SetActivePageIndex(c.Page);
        Ui.pagesTimer->SetActivePageIndex(c.SubPage);
        c.Order.front()->setFocus();
        for (std::size_t i = 1; i < c.Order.size(); ++i) {
            // With a null widget QTest sends the key to the widget that has the focus. The cast is
            // needed to choose between the overloads for QWidget and QWindow.
            QTest::keyClick(static_cast<QWidget *>(nullptr), Qt::Key_Tab);
            // A control that edits in place (the value list) hands its focus to its editor.
            QWidget *focus = QApplication::focusWidget();
            // isAncestorOf is false for the widget itself, so a control that holds the focus
            // directly is left as it is.
            if (focus && c.Order[i]->isAncestorOf(focus))
                focus = c.Order[i];
            // Stops at the first mismatch, since every later step would start from the wrong
            // widget. The message names the widget that really has the focus, not the control put
            // in its place above.
            ASSERT_EQ(focus, c.Order[i]) << "after " << Describe(c.Order[i - 1]) << " came "
                                         << Describe(QApplication::focusWidget());
        }
    }
}

TEST(WSampleTimerForm, BlackClockFaceWithLimeDigits)
{
    QWidget window;
    Ui::TWSampleTimer ui;
    ui.setupUi(&window);
    EXPECT_EQ(window.objectName(), "WSampleTimer");
    EXPECT_EQ(window.windowTitle(), "Время");
    // Equal minimum and maximum sizes keep the user from resizing the window.
    EXPECT_EQ(window.minimumSize(), QSize(309, 50));
    EXPECT_EQ(window.maximumSize(), QSize(309, 50));

    ui.Label1->setText("12:34:56.78");
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(ui.Label1->geometry(), window.rect());
    EXPECT_EQ(ui.Label1->alignment(), Qt::AlignLeft | Qt::AlignTop);
    EXPECT_EQ(ui.Label1->font().family(), "Courier New");
    EXPECT_EQ(ui.Label1->font().pixelSize(), 43);
    EXPECT_TRUE(ui.Label1->font().bold());

    const QImage face = window.grab().toImage();
    // The text starts at the top left, and eleven characters of Courier New at 43 pixels take
    // about 284 of the 309 pixels, so the bottom right corner shows bare background.
    EXPECT_EQ(face.pixelColor(face.width() - 1, face.height() - 1), QColor(Qt::black));
    // Looks for one pixel of exactly this colour and stops at the first. Smoothed edges are blends
    // and do not count, but the inside of a bold stroke does. The left half is enough because the
    // text is left-aligned.
    bool lime = false;
    for (int y = 0; y < face.height() && !lime; ++y) {
        for (int x = 0; x < face.width() / 2 && !lime; ++x)
            lime = face.pixelColor(x, y) == QColor(0, 255, 0);
    }
    EXPECT_TRUE(lime) << "no digit drawn in lime";
}

} // namespace
