#include <QTest>
class T : public QObject { Q_OBJECT };
QTEST_MAIN(T)
#include "office_run_test.moc"
