#pragma once

#include <QString>
#include <QValidator>

#include <functional>

class QLineEdit;

// Text fields whose value is written to a code page 1252 file: a character the code page
// cannot hold is refused as it is typed or pasted (the field keeps its text) and the
// program tells the user why; lengths are counted in characters, not bytes.
namespace common::ui {

// Called with the refused character when an entry is refused.
using RefusedCharacterHandler = std::function<void(const QString &character)>;

class Cp1252Validator : public QValidator {
public:
    // maxCharacters 0: no length limit of its own. accepts, when given, is asked about every
    // entry as well (a field of digits only).
    Cp1252Validator(int maxCharacters, RefusedCharacterHandler onRefused, QObject *parent = nullptr,
                    std::function<bool(const QString &)> accepts = {});
    // Refuses a character outside the code page, and a text longer than maxCharacters that
    // is longer than the text shown before the entry.
    State validate(QString &input, int &pos) const override;
    // The text the field shows now (set for every change of it).
    void setShownText(const QString &text);

private:
    int m_maxCharacters;
    RefusedCharacterHandler m_onRefused;
    std::function<bool(const QString &)> m_accepts;
    size_t m_shownCharacters = 0;
};

// The first character of the text that code page 1252 cannot hold, or an empty string.
QString firstCharacterOutsideCp1252(const QString &text);

// Installs a Cp1252Validator on the field (replacing any validator) with maxCharacters as
// the limit of what can be typed (0: none). A longer text the program sets stays whole
// until the user edits it; an entry never makes a text longer than the limit.
void guardCp1252Field(QLineEdit *field, int maxCharacters, RefusedCharacterHandler onRefused,
                      std::function<bool(const QString &)> accepts = {});

// The default way to tell the user: a tooltip at the field showing message, where "%1"
// in message is replaced by the refused character.
RefusedCharacterHandler showRefusalAtField(QLineEdit *field, const QString &message);

} // namespace common::ui
