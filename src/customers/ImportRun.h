#pragma once
// The import run: customers from the chosen source table, dishes and customer
// categories from a source of our own format, and orders with their lines when asked
// for. Every copy only adds rows, in short transactions that let the other PCs and the
// calls go on, and still all of it or nothing: what a run that does not finish wrote is
// removed again, but what other PCs built on meanwhile, which the message names (see
// ImportRuns).
//
// Keys stay unique: a customer key or order key that the shop already holds, or that the
// source repeats, is replaced by a fresh record key, and the imported orders and lines
// follow their customer's and order's new key. Dates become ISO text; a value that
// cannot be read or does not fit its column is left out, a fraction where only whole
// numbers are kept is rounded, and either is noted with its row for the end message.

#include "ImportSource.h"

#include "core/ImportRuns.h"
#include "core/JobControl.h"
#include "core/Result.h"

#include <QList>
#include <QMap>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class ImportRun
{
public:
    // One mapping box of the wizard: its control name, its caption and the `company`
    // column it feeds, which is also its preset for a source of our own format.
    struct Field {
        QString box;
        QString caption;
        QString column;
    };
    // The thirteen boxes in the order the run writes them.
    static const QList<Field> &customerFields();

    struct Request {
        QString table; // the source table whose rows become customers
        QStringList sourceColumns; // one per customerFields() entry, trimmed; "" leaves it out
        bool withOrders = true; // "导入销售记录"
        QString owner; // KH_CZZ of every new customer
    };

    // Why a run may not start: a message naming the box at fault. A source or table that
    // cannot be read sends the wizard back to its first step. No table is refused only when
    // the orders are not asked for either: otherwise the run copies the orders alone.
    struct [[nodiscard]] Refusal {
        QString message;
        bool sourceUnreadable = false;
    };
    static std::optional<Refusal> check(ImportSource &source, const Request &request);

    // Undo: a run that failed or was cancelled is being taken back.
    enum class Stage { Customers, Orders, Lines, Undo };
    static QString stageText(Stage stage);
    // Called for every source row of the three counted copies; total is -1 when unknown.
    using Progress = std::function<void(Stage stage, qint64 done, qint64 total)>;

    // A source value not written as the source held it.
    struct ValueNote {
        enum class Why {
            Unreadable, // the source could not decode it
            NotANumber,
            TooLarge,
            NotADate,
            NulInside, // a text with a NUL character, which would arrive cut short
            Rounded, // a fraction where only whole numbers are kept (points, stock, quantities)
        };
        QString table; // the target table
        qint64 row = 0; // the source row, from 1
        QString who; // the row's customer name, dish or order number; "" when it has none
        QString field; // the column's caption as the operator knows it
        QString held; // the value as the source held it; "" when unreadable
        Why why = Why::Unreadable;
        QString stored; // what was written instead; "" when nothing was
    };
    // The end message lists this many notes and counts the rest.
    static constexpr int kNotesListed = 10;

    struct [[nodiscard]] Outcome {
        bool ownFormat = false;
        qint64 customers = 0;
        qint64 products = 0;
        qint64 categories = 0;
        qint64 orders = 0;
        qint64 lines = 0;
        QMap<QString, qint64> leftOut; // target table -> values not written
        QMap<QString, qint64> rounded; // target table -> fractions written rounded
        QList<ValueNote> notes; // the first kNotesListed of both, in the order of the run
        qint64 noted() const;
    };
    struct Control {
        // The job the run belongs to (JobRunner): its stop cancels the run, which then
        // takes back what it wrote.
        JobControl *job = nullptr;
        ImportRuns::Limits limits;
        // After each committed transaction, with their number so far.
        std::function<void(int)> committed;
    };
    // Checks, then copies on `target`, on any thread. A failure or a cancel removes what
    // the run wrote, but what others built on meanwhile, and gives the message to show,
    // which names what stayed.
    static Result<Outcome> run(const QSqlDatabase &target, ImportSource &source, const Request &request,
        const Progress &progress, const Control &control);
    static Result<Outcome> run(
        const QSqlDatabase &target, ImportSource &source, const Request &request, const Progress &progress = {})
    {
        return run(target, source, request, progress, Control {});
    }

    // "数据已成功导入!", followed by the values not imported as the source held them:
    // the first few with their row, field and value, and how many more.
    static QString doneMessage(const Outcome &outcome);
    static QString noteText(const ValueNote &note);
    static QString doneText() { return QStringLiteral("数据已成功导入!"); }
    static QString failedText(const QString &why) { return QStringLiteral("导入失败，没有导入任何数据。\n") + why; }
    static QString cancelledText() { return QStringLiteral("导入已取消，没有导入任何数据。"); }
    static QString title() { return QStringLiteral("导入数据"); }
};
