// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAbstractTextDocumentLayout>

#include <vector>

class QTextEdit;

// A layout for the notes editor's document that lays out only the paragraphs that are shown or
// asked for, where Qt's own layout lays out every paragraph of the document, all of them kept in
// memory: seconds and hundreds of megabytes for half a million lines. A paragraph not laid out
// yet counts with a height estimated from its length; laid-out paragraphs far from the view give
// their lines back. Alignment, indents, spacing and line height are laid out as Qt's layout does.
class LazyLayout final : public QAbstractTextDocumentLayout {
    Q_OBJECT
public:
    explicit LazyLayout(QTextDocument* document);

    void draw(QPainter* painter, const PaintContext& context) override;
    int hitTest(const QPointF& point, Qt::HitTestAccuracy accuracy) const override;
    int pageCount() const override { return 1; }
    QSizeF documentSize() const override;
    QRectF frameBoundingRect(QTextFrame* frame) const override;
    QRectF blockBoundingRect(const QTextBlock& block) const override;

protected:
    void documentChanged(int from, int charsRemoved, int charsAdded) override;

private:
    enum class State : unsigned char { Estimated, Measured, LaidOut };

    void rebuildAll();
    float estimate(const QTextBlock& block) const;
    qreal width() const;
    // Lays the block out unless it is; its height becomes exact.
    void ensureLaidOut(const QTextBlock& block, int number) const;
    void setHeight(int number, float height) const;
    // The top of paragraph `number` and the paragraph at height `y` of the document.
    qreal topOf(int number) const;
    int numberAt(qreal y) const;
    qreal totalHeight() const;
    void rebuildSums() const;
    void giveBackLines() const;
    void sizeChangedSoon() const;

    mutable std::vector<float> m_heights;
    mutable std::vector<State> m_states;
    mutable std::vector<double> m_sums; // a Fenwick tree over m_heights
    mutable std::vector<int> m_laidOut; // paragraphs laid out, oldest first
    mutable bool m_sizeSignalDue = false;
    qreal m_lineHeight = 0;
    qreal m_charWidth = 0;
};

// Gives the editor's document the lazy layout; a document set later must get it too (see
// editorLoading).
void useLazyLayout(QTextEdit& editor);
