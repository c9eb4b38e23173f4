#pragma once
// A drag of files is the window's own (reported on drop), whether it reaches the window or the
// widget inside it that draws the page; any other drag goes to the page.
#include <QJsonObject>
#include <QObject>

class QWidget;

namespace vexal::shell {

class DropCapture : public QObject {
    Q_OBJECT

public:
    // Watches `window` and every widget put inside it (and belongs to the window).
    explicit DropCapture(QWidget* window);

Q_SIGNALS:
    // Files were dropped on the window; `payload` as fileDropPayload gives it.
    void filesDropped(const QJsonObject& payload);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Takes the drag events of a drag of files (at `receiver`, the window or a child of it);
    // false for any other event, which goes on to its receiver.
    bool takeFileDrag(QWidget* receiver, QEvent* event);

    QWidget* window_;
    bool fileDrag_ = false;  // the drag under way carries files and is not the page's
};

}  // namespace vexal::shell
