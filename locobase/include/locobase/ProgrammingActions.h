#pragma once

#include "locobase/DecoderProgrammer.h"
#include "locobase/Sx1Programmer.h"
#include "locobase/Sx2ParameterTable.h"

#include <optional>
#include <string>

namespace locobase {

// The programming panel and the table window as the actions see them; calls come from the
// programming thread.
class ProgrammingView : public Sx1View {
public:
    virtual int format() const = 0;                          // combo 503
    virtual std::string locoAddress() const = 0;             // field 502
    virtual void setLocoAddress(const std::string &text) = 0;
    virtual std::string addressField() const = 0;            // field 739
    virtual void setAddressField(const std::string &text) = 0;
    virtual std::string valueField() const = 0;              // field 744
    virtual void setValueField(const std::string &text) = 0;
    virtual std::string selectedParameterItem() const = 0;  // combo 738, empty: none
    virtual bool throttleOpen() const = 0;
    // The form shows a loco of the list, whose decoder bytes 0..103 the actions change.
    virtual bool editing() const = 0;
    virtual int locoDecoderByte(int index) const = 0;
    virtual void setLocoDecoderByte(int index, int value) = 0;
    virtual void setControlsDisabled(bool disabled) = 0;
    // The table window.
    virtual void tableChanged() = 0;
    virtual int selectedTableRow() const = 0;               // -1: none
    // The edit dialog of one parameter; the entry typed, nullopt when cancelled.
    virtual std::optional<std::string> editParameter(int parameter, const ParameterDef &row) = 0;
    virtual void closeFunctionMap() = 0;
};

// The main-track write of a parameter: 0x7A with decimal digit pairs for SX2, 0x7B / 0x7C
// with high and low bytes for DCC short / long addresses. nullopt for other formats.
std::optional<MainTrackWrite> mainTrackWrite(int format, const std::string &locoAddress, int parameter, int value);

// The actions of the programming controls, each run to its end on the programming thread.
class ProgrammingActions {
public:
    enum Action {
        ReadAddress = 0, WriteAddress, ReadParameter, WriteParameter, ReadAll, ToggleTable, TakeOver,
        ToggleFunctionMap, EditParameter, WriteFunctionMap, WriteAll, ResetDecoder
    };

    ProgrammingActions(DecoderProgrammer &programmer, ProgrammingView &view, ParameterTables &tables,
                       Sx2ParameterTable &table)
        : m_p(programmer), m_view(view), m_tables(tables), m_table(table)
    {
    }

    // The entry checks; false (with the message shown) when the action must not run.
    bool entryAllowed();
    // One action with its entry checks and its common tail; fromList: action 2 on the
    // selected row of the table window.
    void run(int action, bool fromList = false);

    // The colour of a value read into the table (default black, other blue below 100).
    ReadColour readColour(int parameter, int value) const;

    struct Mode {
        int mode = 0;              // 1 SX2, 2 DCC, 3 Motorola, 0 none
        bool longAddress = false;
        int firstAddressParameter = 0;
        int secondAddressParameter = 0;
    };
    static Mode modeOf(int format);

private:
    void readAddress();
    void writeAddress();
    void readParameter(bool fromList);
    void writeParameter();
    void readAll();
    void takeOver();
    void editParameter();
    void writeFunctionMap();
    void writeAll();
    void resetDecoder();
    void tail();
    // The highest value a parameter of the shown format takes: its table's maximum, a byte
    // where the table names none.
    int parameterMaximum(int number, bool sx2) const;
    // The value typed for a parameter, or nullopt with the refusal shown under the title text:
    // digits only, at most the parameter's maximum.
    std::optional<int> acceptedValue(int titleText, int number, bool sx2, const std::string &typed);
    // Reads CV29 and, when bit 5 differs from wanted, asks (question text) to change it.
    void offerCv29(bool wantLong, int questionText);
    int value107() const { return m_p.reg(kRegisterValue); }
    void tookOverMessage();
    std::string u(int n) const { return m_p.u(n); }
    std::string p(int n) const { return m_p.p(n); }

    DecoderProgrammer &m_p;
    ProgrammingView &m_view;
    ParameterTables &m_tables;
    Sx2ParameterTable &m_table;
    Mode m_mode;
    int m_format = 0;
    std::optional<int> m_pendingCv29;
};

} // namespace locobase
