/*
 * Runs each message function of the case table through two tests: first with a handler in place of
 * the box, then with the real Qt message box. A BoxCase row carries the call together with the
 * kind, caption rule and icon expected of it, so both tests read the same table. The fixture sets
 * the application name from which the expected captions derive, and afterwards restores the name
 * and removes the handler.
 */
#include "widgets/Dialogs.h"

#include "tests/support/ModalWindow.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <gtest/gtest.h>

#include <functional>
#include <ostream>

namespace {

struct BoxCase
{
    const char *Name;
    std::function<void(const QString &)> Show;
    QString Kind;
    bool CaptionIsTitle;
    QMessageBox::Icon Icon;
};

void PrintTo(const BoxCase &c, std::ostream *os)
{
    *os << c.Name;
}

class DialogsTest : public testing::TestWithParam<BoxCase>
{
protected:
    void SetUp() override
    {
        FName = QCoreApplication::applicationName();
        QCoreApplication::setApplicationName("Velnara");
    }
    void TearDown() override
    {
        // A handler left in place would refer to the finished test's local string and would keep
        // the next test from reaching the real box.
        SetMessageBoxHandler(nullptr);
        QCoreApplication::setApplicationName(FName);
    }

    QString FName;

    QString ExpectedCaption() const { return GetParam().CaptionIsTitle ? "Velnara" : QString(); }
};

TEST_P(DialogsTest, HandlerReceivesKindCaptionAndText)
{
    QString seen;
    SetMessageBoxHandler([&seen](const QString &kind, const QString &caption, const QString &text) {
        seen = kind + "|" + caption + "|" + text;
    });
    GetParam().Show("Режим пока не реализован");
    EXPECT_EQ(seen, GetParam().Kind + "|" + ExpectedCaption() + "|Режим пока не реализован");
}

TEST_P(DialogsTest, RealBoxIsModalWithCaptionAndIcon)
{
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    bool answered = false;
    QObject scope;
    // Registered before Show, because a modal box holds up that call until its button is clicked.
    WhenModalOpens(scope, [&](QWidget &modal) {
        auto *box = qobject_cast<QMessageBox *>(&modal);
        // A failed ASSERT leaves this lambda and not the test, so answered stays false and the
        // check after Show ends the test.
        ASSERT_NE(box, nullptr) << "the modal window is no message box";
        title = box->windowTitle();
        text = box->text();
        icon = box->icon();
        QAbstractButton *ok = box->button(QMessageBox::Ok);
        ASSERT_NE(ok, nullptr);
        ok->click();
        answered = true;
    });
    GetParam().Show("ошибка (1.500 сек).\r\nРекомендуется");
    ASSERT_TRUE(answered) << "no modal message box to answer";
    EXPECT_EQ(title, ExpectedCaption());
    // The CR LF in the given text reaches the box as a single line feed.
    EXPECT_EQ(text, "ошибка (1.500 сек).\nРекомендуется");
    EXPECT_EQ(icon, GetParam().Icon);
}

const BoxCase BoxCases[] = {
    { "ShowMessage", [](const QString &text) { ShowMessage(text); }, "message", true,
        QMessageBox::NoIcon },
    { "ShowErrorBox", [](const QString &text) { ShowErrorBox(text); }, "error", true,
        QMessageBox::Critical },
    { "MessageBoxInformation",
        [](const QString &text) { EXPECT_EQ(MessageBoxInformation(text), 1); }, "information",
        false, QMessageBox::Information },
};

INSTANTIATE_TEST_SUITE_P(, DialogsTest, testing::ValuesIn(BoxCases),
    [](const testing::TestParamInfo<BoxCase> &info) { return info.param.Name; });

} // namespace
