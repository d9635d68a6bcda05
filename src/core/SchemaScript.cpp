#include "SchemaScript.h"

#include <QFile>

// Outside the namespace: the resource initialiser is a global function.
static void initSchemaResources()
{
    Q_INIT_RESOURCE(schema);
}

namespace SchemaScript
{

void loadResources()
{
    initSchemaResources();
}

QStringList statements(const QString &schemaResource)
{
    loadResources();
    QFile file(schemaResource);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList out;
    QString current;
    // Drop comment lines, then split at the semicolons that end statements; a trigger's
    // body holds statements of its own and ends at its END.
    for (const QString &line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        const QString t = line.trimmed();
        if (t.startsWith(QLatin1String("--")))
            continue;
        current += line + QLatin1Char('\n');
        const bool trigger = current.trimmed().startsWith(QLatin1String("CREATE TRIGGER"), Qt::CaseInsensitive);
        if (t.endsWith(QLatin1Char(';')) && (!trigger || t.endsWith(QLatin1String("END;"), Qt::CaseInsensitive))) {
            out.append(current.trimmed().chopped(1));
            current.clear();
        }
    }
    if (!current.trimmed().isEmpty())
        out.append(current.trimmed());
    return out;
}
}
