#pragma once
// Our own SQLite files (another home's tavio.tvd, whatever its file name) as an import
// source, opened read only.

#include "ImportSource.h"

class SqliteImportSource : public ImportSource
{
public:
    explicit SqliteImportSource(const QString &path);
    ~SqliteImportSource() override;

    bool isOpen() const { return m_open; }

    QStringList tables() const override { return m_tables; }
    std::optional<QStringList> columns(const QString &table) override;
    std::unique_ptr<ImportCursor> rows(const QString &table) override;
    QString lastError() const override { return m_error; }

private:
    QString m_connection;
    QStringList m_tables;
    QString m_error;
    bool m_open = false;
};
