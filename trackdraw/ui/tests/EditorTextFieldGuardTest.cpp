// The typing into the text fields is tested on real input (EditorTextFieldGuardXcbTest.cpp).
#include "EditorFixture.h"

using namespace trackdraw;
using namespace trackdraw::test;

using TextFieldGuard = Editor;

// A text that holds a character the diagram file cannot hold anyway (pasted past the guard of
// the free text's requester) is refused with the message that names it.
TEST_F(TextFieldGuard, AFreeTextHoldingWhatTheFileCannotHoldIsRefused)
{
    EditorController &e = start();
    textAnswers = {QString::fromUtf8("Łódź"), QString::fromUtf8("Lodz")};
    e.command(21);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(QString::fromUtf8("Ł"))) << messages[0].toStdString();
}
