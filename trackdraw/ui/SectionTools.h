#pragma once

#include "SheetTool.h"
#include "trackdraw/CommandTable.h"
#include "trackdraw/TrackDrawing.h"

#include <QString>

#include <functional>

class QPainter;

namespace trackdraw {

class EditorToolHost;

// The track-section commands that take the sheet's mouse and keys for a while: picking a
// section for its dialog, dragging and copying its segments, deleting a segment or the
// section, and placing, moving, turning and deleting its name labels and loco markers.
class SectionTools : public SheetTool {
public:
    explicit SectionTools(EditorToolHost &editor);

    // Runs the element command when it is one of these; false for other operations.
    bool command(const ElementCommand &command);
    // A new section was made by its dialog: its name label and then its loco marker are
    // placed next.
    void newSectionMade(int section);

    bool click(int x, int y, Qt::MouseButton button, Qt::KeyboardModifiers modifiers) override;
    bool mouseMoved(int x, int y) override;
    bool key(int key) override;
    bool active() const override { return m_mode != Mode::Idle; }
    // The pointer the running command wants over the sheet.
    SheetPointer pointer() const override;
    // A new or opened document: nothing runs.
    void reset() override;
    // The outline being moved, the label or marker being placed and the marking circles.
    void paintPreview(QPainter &p) const override;

    // The choice of the segment-delete window: 1 the whole section, 2 the marked segment,
    // 0 nothing. Tests replace it.
    std::function<int(const QString &title, const QString &text, bool severalSegments)> chooseSegmentDelete;

private:
    bool leftClick(int x, int y);
    bool rightClick();
    enum class Mode { Idle, PickSection, Drag, Copy, PickPoint, PlaceLabel, PlaceMarker };
    enum class Purpose {
        Edit, Drag, Copy, DeleteSegments, LabelMove, LabelNew, LabelDelete, MarkerMove, MarkerNew, MarkerFlip,
        MarkerDelete
    };

    QString text(int n) const;
    void begin(Purpose purpose, bool picking);
    void startPick();
    void startPointPick();
    // Ends the command, or starts it over with a new pick when it began with one.
    void finish();
    void endAll();
    void sectionPicked(int section, int ordinal, int x, int y);
    // A name label or loco marker chosen: an existing one (index >= 0) or a new one of section.
    void pointChosen(int section, int index);
    void startPlacing(int section, int index);
    void placeLabel(int x, int y);
    void placeMarker(int x, int y);
    void deleteSegments(int section, int ordinal);
    void askAboutMarker(int index);
    void askAboutLabel(int index);
    bool labelPurpose() const;
    bool isNewPoint() const { return m_purpose == Purpose::LabelNew || m_purpose == Purpose::MarkerNew; }
    void changed();
    void updateMode();

    EditorToolHost &m_e;
    Mode m_mode = Mode::Idle;
    Purpose m_purpose = Purpose::Edit;
    bool m_picking = false;      // the command picks and starts over after each element
    bool m_whole = true;         // drag and copy: the whole section, else the picked segment
    bool m_fromDialog = false;   // placing for a new section: key O ends it, the marker follows
    int m_waitingSection = 0;    // a new section made while another command ran
    QString m_previousStatus;
    // The moving outline.
    int m_section = 0, m_ordinal = 0;
    bool m_movingPending = false;
    SheetPoint m_start, m_pointer;
    int m_dx = 0, m_dy = 0;
    // The label or marker being placed.
    int m_index = -1;
    int m_style = 11, m_kind = 1, m_orientation = 0;
    bool m_previewShown = false;
    // The marking circles: centre and radii from, 0 when none.
    SheetPoint m_markCentre;
    int m_markRadius = 0;
    // The segment marked for deletion.
    int m_markedSegment = -1;
    bool m_wasActive = false;
};

} // namespace trackdraw
