// SPDX-License-Identifier: GPL-3.0-or-later
#include "fields/FieldAccessible.h"

#include "fields/DropDownList.h"
#include "fields/FieldEdit.h"
#include "fields/TComboBox.h"

#include <QAccessibleWidget>
#include <QHash>
#include <QPointer>
#include <QToolButton>

namespace {

class ListAccessible;

// One row of a dropped list. It is not a widget: the list paints its rows itself.
class RowAccessible : public QAccessibleInterface {
public:
    // Keeps the list through a QPointer, so once the list is destroyed every method answers as for
    // an invalid row and never touches it. The row index is fixed for the interface's life, and
    // rowsChanged discards these interfaces when rows move.
    RowAccessible(DropDownList* list, int row) : m_list(list), m_row(row) {}

    // Only the upper bound needs checking, as child() makes rows for non-negative indexes only.
    // Example: row 5 made while the list held 8 rows becomes invalid once the list holds 3.
    bool isValid() const override { return m_list && m_row < m_list->rowCount(); }
    // No QObject stands behind a row, so Qt reaches it through its registered id alone.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return m_list ? m_list->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override
    {
        // Goes through the factory installed by install(), so this yields the list's
        // ListAccessible.
        return QAccessible::queryAccessibleInterface(m_list.data());
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QString text(QAccessible::Text t) const override
    {
        // Name and Value both read as the row's entry; every other role is empty.
        if (!isValid() || (t != QAccessible::Name && t != QAccessible::Value))
            return {};
        return m_list->rowText(m_row);
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override
    {
        if (!isValid())
            return {};
        // rowRect is in the list's own coordinates and comes back empty for a row scrolled out of
        // view. Such a row gets no rectangle, and any other is mapped to screen coordinates.
        const QRect local = m_list->rowRect(m_row);
        return local.isEmpty() ? QRect()
                               : QRect(m_list->mapToGlobal(local.topLeft()), local.size());
    }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        // Selectable and focusable hold even for a hidden or vanished row; only the other flags
        // depend on the list.
        state.selectable = true;
        state.focusable = true;
        if (!isValid() || !m_list->isVisible()) {
            state.invisible = true;
            return state;
        }
        // The highlighted row is selected and active. It is focused only while the list itself
        // holds the keyboard focus, the same test highlightMoved uses before sending a Focus
        // event.
        const bool highlighted = m_row == m_list->currentRow();
        state.selected = highlighted;
        state.active = highlighted;
        state.focused = highlighted && m_list->hasFocus();
        // Matches rect(): a row with an empty rowRect is reported off screen rather than
        // invisible.
        state.offscreen = m_list->rowRect(m_row).isEmpty();
        return state;
    }

private:
    QPointer<DropDownList> m_list;
    int m_row;
};

class ListAccessible : public QAccessibleWidget {
public:
    explicit ListAccessible(DropDownList* list) : QAccessibleWidget(list, QAccessible::List) {}
    // The row interfaces this list registered are deleted with it; nothing else deletes them.
    ~ListAccessible() override { forgetRows(); }

    DropDownList* list() const { return static_cast<DropDownList*>(widget()); }

    // The field it drops from, though it is a window of its own.
    QAccessibleInterface* parent() const override
    {
        // queryAccessibleInterface goes through the installed factory, so a TComboBox parent
        // yields a FieldAccessibleInterface.
        return QAccessible::queryAccessibleInterface(list()->parentWidget());
    }
    // Counts every row, though interfaces exist only for rows already asked for.
    int childCount() const override { return list()->rowCount(); }
    QAccessibleInterface* child(int index) const override
    {
        if (index < 0 || index >= list()->rowCount())
            return nullptr;
        // Made when first asked for: a list may hold millions of rows.
        auto found = m_rows.constFind(index);
        if (found != m_rows.cend())
            return QAccessible::accessibleInterface(*found);
        auto* row = new RowAccessible(list(), index);
        // Qt owns the registered interface; only its id is kept, and forgetRows deletes by that
        // id.
        m_rows.insert(index, QAccessible::registerAccessibleInterface(row));
        return row;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        // Searches only the rows made so far, which is enough, as any row interface a client holds
        // came from child(). The cost grows with the number of rows asked for, not with the list's
        // length.
        for (auto it = m_rows.cbegin(); it != m_rows.cend(); ++it) {
            if (QAccessible::accessibleInterface(it.value()) == child)
                return it.key();
        }
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        // rowAt takes list coordinates and gives a negative row where no row lies under the point.
        const int row = list()->rowAt(list()->mapFromGlobal(QPoint(x, y)));
        return row >= 0 ? child(row) : nullptr;
    }
    QString text(QAccessible::Text t) const override
    {
        // The list takes the field's name, so a reader landing on the list still hears which field
        // it belongs to. Without a parent it falls back to the widget's own text.
        if (t == QAccessible::Name) {
            if (QAccessibleInterface* field = parent())
                return field->text(QAccessible::Name);
        }
        return QAccessibleWidget::text(t);
    }
    void forgetRows()
    {
        // Each registered interface is deleted and the map emptied, so child() makes fresh rows
        // against the current contents.
        for (const QAccessible::Id id : std::as_const(m_rows))
            QAccessible::deleteAccessibleInterface(id);
        m_rows.clear();
    }

private:
    // Mutable because child(), a const method, fills it. Row index maps to the id Qt gave at
    // registration.
    mutable QHash<int, QAccessible::Id> m_rows;
};

// The field: its text box, and its list while it is dropped.
class FieldAccessibleInterface : public QAccessibleWidget {
public:
    explicit FieldAccessibleInterface(TComboBox* field)
        : QAccessibleWidget(field, QAccessible::ComboBox)
    {
    }

    TComboBox* field() const { return static_cast<TComboBox*>(widget()); }

    // As Qt's own combo box: the list first, then the text box; then the drop button.
    int childCount() const override { return 3; }
    QAccessibleInterface* child(int index) const override
    {
        // Child indexes follow this array's order. Example: child(1) is the text box's interface,
        // and child(3) is null.
        QObject* const parts[] = {field()->popupList(), field()->lineEdit(), field()->dropButton()};
        return index >= 0 && index < 3 ? QAccessible::queryAccessibleInterface(parts[index])
                                       : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        for (int index = 0; index < childCount(); ++index) {
            // Compares pointers, so it relies on queryAccessibleInterface returning the one cached
            // interface per object. A null child never matches.
            if (child && child == this->child(index))
                return index;
        }
        return -1;
    }
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return field()->lineEdit()->text();
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        // Expanded and collapsed are always opposites, both read from whether the list is showing.
        const bool dropped = field()->popupList()->isVisible();
        state.editable = true;
        state.expandable = true;
        state.expanded = dropped;
        state.collapsed = !dropped;
        state.hasPopup = true;
        return state;
    }

    // The drop button's work, besides taking the focus.
    QStringList actionNames() const override
    {
        // The show-menu action is added to the widget's own actions, focus among them.
        return QAccessibleWidget::actionNames() << showMenuAction();
    }
    void doAction(const QString& actionName) override
    {
        if (actionName != showMenuAction()) {
            QAccessibleWidget::doAction(actionName);
            return;
        }
        // A disabled field ignores the action.
        if (!field()->isEnabled())
            return;
        // The action toggles: it hides a showing list and shows a hidden one.
        if (field()->popupList()->isVisible())
            field()->hidePopup();
        else
            field()->showPopup();
    }
    QStringList keyBindingsForAction(const QString& actionName) const override
    {
        if (actionName == showMenuAction())
            return {QStringLiteral("Alt+Down")};
        return QAccessibleWidget::keyBindingsForAction(actionName);
    }
};

ListAccessible* listInterface(DropDownList* list)
{
    // Relies on install() having run, so the factory makes a ListAccessible for every
    // DropDownList.
    return static_cast<ListAccessible*>(QAccessible::queryAccessibleInterface(list));
}

} // namespace

namespace fieldAccessible {

void install()
{
    // A function-local static is initialised once, so the factory is installed on the first call
    // only.
    static const bool installed = [] {
        // The class name is ignored; qobject_cast picks the type, and a null result leaves the
        // object to Qt's other factories.
        QAccessible::installFactory([](const QString&, QObject* object) -> QAccessibleInterface* {
            if (auto* field = qobject_cast<TComboBox*>(object))
                return new FieldAccessibleInterface(field);
            if (auto* list = qobject_cast<DropDownList*>(object))
                return new ListAccessible(list);
            return nullptr;
        });
        return true;
    }();
    Q_UNUSED(installed);
}

void listShownOrHidden(DropDownList* list, QWidget* field)
{
    if (!QAccessible::isActive())
        return;
    // Both flags are marked as changed because showing or hiding turns one on and the other off.
    QAccessible::State changed;
    changed.expanded = true;
    changed.collapsed = true;
    // The state change belongs to the field, whose state() reports expanded and collapsed.
    QAccessibleStateChangeEvent event(field, changed);
    QAccessible::updateAccessibility(&event);
    // A list that has just appeared also announces its highlighted row at once.
    if (list->isVisible())
        highlightMoved(list);
}

void highlightMoved(DropDownList* list)
{
    const int row = list->currentRow();
    // Row -1 means nothing is highlighted, so no event is sent.
    if (!QAccessible::isActive() || !list->isVisible() || row < 0)
        return;
    // The item is selected and has the focus; a reader says it as it does a list view's.
    QAccessibleEvent selection(list, QAccessible::Selection);
    // The child index is the row itself, matching ListAccessible::child, so a reader asking for
    // child(row) gets this row.
    selection.setChild(row);
    QAccessible::updateAccessibility(&selection);
    if (list->hasFocus()) {
        QAccessibleEvent focus(list, QAccessible::Focus);
        focus.setChild(row);
        QAccessible::updateAccessibility(&focus);
    }
    // Also sent when the list lacks focus, so a reader following the field learns which row is
    // active.
    QAccessibleEvent descendant(list, QAccessible::ActiveDescendantChanged);
    descendant.setChild(row);
    QAccessible::updateAccessibility(&descendant);
}

void rowsChanged(DropDownList* list)
{
    // Cached row interfaces are keyed by index and would describe the wrong rows after a move.
    // Checking isActive first keeps an interface from being built when no reader listens.
    if (QAccessible::isActive())
        listInterface(list)->forgetRows();
}

} // namespace fieldAccessible
