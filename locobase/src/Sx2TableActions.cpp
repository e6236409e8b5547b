// The actions of the SX2 parameter table window and its function-mapping window.

#include "locobase/ProgrammingActions.h"

#include "common/TextLines.h"
#include "common/Val.h"

#include <algorithm>

namespace locobase {

namespace {
constexpr int kNoAnswer = 255;

int val(const std::string &text)
{
    return int(common::Val(text));
}

// The parameters whose values a loco keeps: 0..99 and 101..103.
bool keptInLoco(int parameter)
{
    // takeOver() copies only these into the loco being edited; 100 and the parameters from 104 on
    // stay in the table.
    return (parameter >= 0 && parameter <= 99) || (parameter >= 101 && parameter <= 103);
}
} // namespace

// Stays silent unless a loco is being edited, since only then were values handed over to it.
void ProgrammingActions::tookOverMessage()
{
    if (m_view.editing())
        m_p.prompts().message(p(490), p(496) + "\n" + p(497));
}

void ProgrammingActions::readAll()
{
    m_view.setControlsDisabled(true);
    // A cancel left over from an earlier run would otherwise stop this one at its first row.
    m_p.prompts().clearCancel();
    const auto finish = [this] {
        m_view.setControlsDisabled(false);
        m_p.setFrameTimeout(kNormalFrameTimeoutMs);
    };
    // Rows show only what this run reads: a run that ends early leaves the rest empty, and
    // taking over stores nothing of an earlier run.
    m_table.clearRead();
    m_view.tableChanged();
    // Each row is read for the parameter it shows, whatever the combo lists meanwhile.
    for (int row = 0; row < m_table.rowCount();) {
        if (m_p.prompts().cancelRequested() || m_p.prompts().aborted())
            break;
        m_table.setRead(row, "", ReadColour::Unchanged);
        m_view.tableChanged();
        const int number = m_table.row(row).parameter;
        m_p.setFrameTimeout(kProgrammingFrameTimeoutMs);
        if (!m_p.requestParameter(number, false))
            return finish();
        const int answer = m_p.reg(kRegisterHigh);
        const int v = value107();
        if (answer == kNoAnswer) {
            const Answer again = m_p.prompts().askYesNoCancel(p(490), p(489) + "\n" + p(495));
            if (again == Answer::Yes)
                continue;
            // A skipped row keeps its empty reading, so takeOver() passes over it.
            if (again == Answer::No) {
                ++row;
                continue;
            }
            // The mask 191 clears bit 64 of the command and keeps the others, so 0x41 becomes
            // 0x01. This happens before programming mode is abandoned.
            const int command = m_p.reg(kRegisterCommand) & 191;
            m_p.station().writeRegisters({{kRegisterCommand, command}, {kRegisterCommand, command}});
            m_p.abandon();
            finish();
            m_p.wait(500);
            return;
        }
        ReadColour colour = readColour(number, v);
        // While a loco is edited, a difference from its stored byte outranks the comparison with
        // the default. The comparison is limited to parameters 0 to 99.
        if (m_view.editing() && number >= 0 && number <= 99 && m_view.locoDecoderByte(number) != v)
            colour = ReadColour::Red;
        m_table.setRead(row, common::zeroPadded(v, 3), colour);
        m_view.tableChanged();
        ++row;
    }
    // Every parameter was read with the station kept in programming mode.
    m_p.abandon();
    finish();
    tail();
}

// Copies the readings to three places: the row's stored column, the parameter tables and, during
// editing, the loco's own bytes. Rows without a reading keep their stored value.
void ProgrammingActions::takeOver()
{
    const int rows = m_table.rowCount();
    for (int row = 0; row < rows; ++row) {
        const Sx2TableRow r = m_table.row(row);
        if (r.read.empty())
            continue;
        // Converting and padding again gives all copies the same three-digit form, such as 007.
        const std::string stored = common::zeroPadded(val(r.read), 3);
        m_table.setStored(row, stored);
        if (ParameterDef *def = m_tables.sx2Row(r.parameter))
            (*def)[kColumnStored] = stored;
        if (m_view.editing() && keptInLoco(r.parameter))
            m_view.setLocoDecoderByte(r.parameter, val(stored));
    }
    m_view.tableChanged();
    tookOverMessage();
}

void ProgrammingActions::editParameter()
{
    const int row = m_view.selectedTableRow();
    if (row < 0) {
        m_p.prompts().message(p(490), p(493));
        return tail();
    }
    const int number = m_table.row(row).parameter;
    const ParameterDef *def = m_tables.sx2Row(number);
    if (!def)
        return tail();
    const std::optional<std::string> entry = m_view.editParameter(number, *def);
    // A dismissed dialog and a blank entry both end the action with nothing written.
    if (!entry || common::trim(*entry).empty())
        return tail();
    const std::optional<int> accepted = acceptedValue(490, number, true, *entry);
    if (!accepted)
        return tail();
    const int v = *accepted;
    // The typed value is shown during the write, blanked, and then replaced by what the decoder
    // returns. The final cell is therefore a real reading, or empty if reading back fails.
    m_table.setRead(row, common::zeroPadded(v, 3), ReadColour::Unchanged);
    m_view.tableChanged();
    m_p.setFrameTimeout(kProgrammingFrameTimeoutMs);
    m_p.writeParameter(number, v, true);
    m_p.setFrameTimeout(kNormalFrameTimeoutMs);
    // Leaves a gap between the write and the request that reads the same parameter back.
    m_p.wait(200);
    m_table.setRead(row, "", ReadColour::Unchanged);
    m_view.tableChanged();
    m_p.setFrameTimeout(kProgrammingFrameTimeoutMs);
    if (m_p.requestParameter(number, true)) {
        const int back = value107();
        m_table.setRead(row, common::zeroPadded(back, 3), readColour(number, back));
        m_view.tableChanged();
    }
    m_p.setFrameTimeout(kNormalFrameTimeoutMs);
    tail();
}

void ProgrammingActions::writeFunctionMap()
{
    bool wrote = false;
    for (int n = kFunctionMapFirstParameter; n < kFunctionMapFirstParameter + kFunctionMapRows; ++n) {
        const Sx2ParameterTable::MapEntry e = m_table.mapEntry(n);
        if (!e.changed)
            continue;
        // Cleared before the write, so a cell toggled while the write runs marks the entry again
        // for the next time.
        m_table.clearChanged(n);
        wrote = true;
        if (m_view.editing())
            m_view.setLocoDecoderByte(n, e.value);
        // The row is searched by parameter number, because unnamed parameters have no row and the
        // indexes do not match.
        for (int row = 0; row < m_table.rowCount(); ++row)
            if (m_table.row(row).parameter == n)
                m_table.setStored(row, common::zeroPadded(e.value, 3));
        m_view.tableChanged();
        m_p.setFrameTimeout(kProgrammingFrameTimeoutMs);
        m_p.writeParameter(n, e.value, true);
        m_p.setFrameTimeout(kNormalFrameTimeoutMs);
    }
    // Without a changed entry the window stays open and no message appears.
    if (wrote) {
        m_view.closeFunctionMap();
        tookOverMessage();
    }
    tail();
}

// Sends the stored column, not the readings, to the decoder, after the user has confirmed.
void ProgrammingActions::writeAll()
{
    if (!m_p.prompts().askYesNo(p(490), p(498) + "\n" + p(499)))
        return tail();
    m_p.setFrameTimeout(kProgrammingFrameTimeoutMs);
    for (int row = 0; row < m_table.rowCount(); ++row) {
        const Sx2TableRow r = m_table.row(row);
        // Blanking the cell and restoring it afterwards shows which row is being handled. The text
        // survives in r, which is a copy of the row.
        m_table.setStored(row, "");
        m_view.tableChanged();
        // Parameters from 100 on are commands and extended settings, never written back.
        if (r.parameter < 100)
            m_p.writeParameter(r.parameter, val(r.stored), true);
        m_table.setStored(row, r.stored);
        m_view.tableChanged();
        m_p.wait(100);
    }
    m_p.setFrameTimeout(kNormalFrameTimeoutMs);
    tail();
}

void ProgrammingActions::resetDecoder()
{
    if (!m_p.prompts().askYesNo(p(470), u(329) + "?"))
        return tail();
    m_p.setFrameTimeout(kProgrammingFrameTimeoutMs);
    // The reset is requested by writing the value 101 to parameter 101. The table's stored values
    // and readings are left as they are.
    m_p.writeParameter(101, 101, true);
    m_p.wait(200);
    m_p.setFrameTimeout(kNormalFrameTimeoutMs);
    tail();
}

} // namespace locobase
