/*
 * Fills a new SQLite file with the places of phone prefixes and area codes, as the offline
 * geocoder names them. build() works in a side file: schema, prefixes and area codes go in within
 * one transaction, and only a finished file gets the real name. All steps share one status; after
 * the first failure the rest is skipped and the side file is deleted.
 */
#include "MobilDbBuilder.h"

#include "Database.h"
#include "DbErrorText.h"
#include "SchemaScript.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <phonenumbers/geocoding/phonenumber_offline_geocoder.h>
#include <phonenumbers/phonenumber.pb.h>
#include <phonenumbers/phonenumberutil.h>
#include <unicode/locid.h>

#include <memory>

namespace MobilDbBuilder
{
namespace
{

    using i18n::phonenumbers::PhoneNumber;
    using i18n::phonenumbers::PhoneNumberOfflineGeocoder;
    using i18n::phonenumbers::PhoneNumberUtil;

    // Built on first use and then kept, since a build asks it for hundreds of thousands of
    // numbers.
    PhoneNumberOfflineGeocoder &geocoder()
    {
        static PhoneNumberOfflineGeocoder g;
        return g;
    }

    // Takes the number without its leading zero or country code. Text that is no number becomes 0
    // in toULongLong().
    QString describeNumber(const QString &national)
    {
        PhoneNumber number;
        number.set_country_code(86);
        number.set_national_number(national.toULongLong());
        return QString::fromStdString(geocoder().GetDescriptionForNumber(number, icu::Locale("zh")));
    }

    // "江苏省连云港市" -> area "江苏省连云港市"; the carrier name has no offline source here,
    // so the detail column holds the province alone for a short second description.
    QString provinceOf(const QString &place)
    {
        // "江苏省连云港市" gives "江苏省". The test is for more than 0, so a text that begins with the mark
        // itself is not cut to it.
        const int at = place.indexOf(QStringLiteral("省"));
        if (at > 0)
            return place.left(at + 1);
        // The mark has three characters: in "内蒙古自治区呼和浩特市" it starts at 3, and the first 6
        // characters are kept. A place with neither mark, such as "北京市", comes back whole.
        const int region = place.indexOf(QStringLiteral("自治区"));
        if (region > 0)
            return place.left(region + 3);
        return place;
    }

    // The seven-digit mobile prefixes in use: 13x-19x.
    bool mobileBlock(int threeDigits)
    {
        return threeDigits >= 130 && threeDigits <= 199;
    }

}

QString describe(const QString &nationalNumber)
{
    return describeNumber(nationalNumber);
}

Status build(const QString &path)
{
    if (QFileInfo::exists(path))
        return Status::failure(QStringLiteral("文件已存在：%1").arg(path));
    // Written to a side file first, so a half-built file never takes the real name.
    const QString temp = path + QStringLiteral(".building");
    // A side file left by a build that broke off would bring its old tables and rows along.
    QFile::remove(temp);
    const QString name = Db::privateConnectionName(QStringLiteral("mobilbuild"));
    Status status;
    {
        // The block ends the life of the connection and its queries before removeDatabase(), which
        // must not run while they are in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(temp);
        if (!db.open())
            return Status::failure(DbErrorText::describe(db.lastError()));
        QSqlQuery q(db);
        // Without journal and syncing a crash can leave a broken file. That is bearable only
        // because this is still the side file.
        q.exec(QStringLiteral("pragma journal_mode=OFF"));
        q.exec(QStringLiteral("pragma synchronous=OFF"));
        const QStringList statements = SchemaScript::statements(QStringLiteral(":/schema/mobil.sql"));
        // Every step is checked: on a full disk the first failing insert stops the build
        // with its reason, instead of a commit that finds no transaction.
        auto failed = [&status](const QSqlError &error) {
            // Keeps the first error; those that follow it are mostly its consequences.
            if (status)
                status = Status::failure(DbErrorText::describe(error));
        };
        if (!db.transaction())
            failed(db.lastError());
        for (const QString &s : statements) {
            // No return here, so that the closing steps below still run after a failure.
            if (!status || s.trimmed().isEmpty())
                continue;
            if (!q.exec(s))
                failed(q.lastError());
        }
        if (status) {
            QSqlQuery ins(db);
            ins.prepare(QStringLiteral("insert into list(num, area, t) values(?, ?, ?)"));
            // Numbers of one block of ten thousand share a place, so one lookup a prefix.
            for (int block = 1300000; block <= 1999999; ++block) {
                if (!mobileBlock(block / 10000))
                    continue;
                // Seven digits and four zeros make a full eleven-digit number: 1380013 is looked
                // up as 13800130000.
                const QString prefix = QString::number(block);
                const QString place = describeNumber(prefix + QStringLiteral("0000"));
                if (place.isEmpty())
                    continue;
                // Values are bound by position, so their order must be that of the columns: num,
                // area, t.
                ins.addBindValue(prefix);
                ins.addBindValue(place);
                ins.addBindValue(provinceOf(place));
                if (!ins.exec()) {
                    failed(ins.lastError());
                    break;
                }
            }
            QSqlQuery area(db);
            area.prepare(QStringLiteral("insert into ybqh(qh, sm, dq) values(?, ?, ?)"));
            // Codes are tried one by one without a list of those in use; a code for which the
            // geocoder knows no place adds no row.
            auto addArea = [&](const QString &code, const QString &subscriber) {
                if (!status)
                    return;
                // Local numbers are eight digits in most places and seven in some.
                QString place = describeNumber(code.mid(1) + subscriber);
                if (place.isEmpty())
                    place = describeNumber(code.mid(1) + subscriber.left(7));
                if (place.isEmpty())
                    return;
                area.addBindValue(code);
                area.addBindValue(provinceOf(place));
                area.addBindValue(place);
                if (!area.exec())
                    failed(area.lastError());
            };
            addArea(QStringLiteral("010"), QStringLiteral("62345678"));
            for (int c = 20; c <= 29; ++c)
                addArea(QStringLiteral("0%1").arg(c), QStringLiteral("62345678"));
            for (int c = 300; c <= 999; ++c)
                addArea(QStringLiteral("0%1").arg(c), QStringLiteral("62345678"));
            // Reached with a good status only when all inserts went in, so a partial list is not
            // committed.
            if (status && !db.commit())
                failed(db.lastError());
        }
        if (!status)
            db.rollback();
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    if (!status) {
        QFile::remove(temp);
        return status;
    }
    // QFile::rename() does not overwrite, so a file that has appeared at `path` since the first
    // check stays as it is and the build fails.
    if (!QFile::rename(temp, path)) {
        QFile::remove(temp);
        return Status::failure(QStringLiteral("无法写入文件夹：%1").arg(QDir::toNativeSeparators(path)));
    }
    return {};
}

}
