// Message boxes: a caption, a text and buttons, shown to the user and answered with the button
// pressed.
//
// The system shows a box through the message boxes installed for the process: a windowed run
// installs boxes a user sees (platform/ui/wx), a headless run or a test installs
// HeadlessMessageBoxes. While none is installed, a box is written to standard error and takes
// its default button, so that no message is ever lost.
//
// Two kinds are offered: an OK box, and a question with Yes and No of which No is the default
// button (the answer an unattended run, a headless run without a script or a press of Return
// gives), so that a question about giving something up never gives it up by default.
#pragma once

#include <memory>
#include <string>

namespace plat::ui {

enum class MessageButtons {
    Ok,     // one button, OK
    YesNo,  // Yes and No; No is the default button
};

enum class MessageIcon { None, Error, Exclamation };

enum class MessageAnswer { Ok, Yes, No };

struct MessageBoxRequest {
    std::string m_Caption;  // code page 1252 (UTF-8 with m_bUtf8); may be empty
    std::string m_Text;     // code page 1252 (UTF-8 with m_bUtf8); line feeds break lines
    MessageButtons m_Buttons = MessageButtons::Ok;
    MessageIcon m_Icon = MessageIcon::None;
    // The caption and the text are UTF-8: a message about text from outside the system (a
    // host path as the user typed it) that code page 1252 may not hold.
    bool m_bUtf8 = false;
};

// The answer of the box's default button: Ok, or No for a Yes/No question.
MessageAnswer DefaultAnswer(MessageButtons in_Buttons);
// Whether the box has a button that gives the answer.
bool OffersAnswer(MessageButtons in_Buttons, MessageAnswer in_Answer);
// "OK", "Yes", "No".
const char* AnswerName(MessageAnswer in_Answer);

class MessageBoxes {
public:
    virtual ~MessageBoxes() = default;

    // Shows the box until the user answers; the answer is always one the box offers.
    virtual MessageAnswer Show(const MessageBoxRequest& in_Request) = 0;
};

// The message boxes installed for the process (never null; see the file comment).
std::shared_ptr<MessageBoxes> ActiveMessageBoxes();

// Installs in_pBoxes for the process (nullptr: none) and returns the ones installed before, so
// that a caller can put them back.
std::shared_ptr<MessageBoxes> InstallMessageBoxes(std::shared_ptr<MessageBoxes> in_pBoxes);

// ActiveMessageBoxes()->Show(in_Request).
MessageAnswer ShowMessageBox(const MessageBoxRequest& in_Request);

}  // namespace plat::ui
