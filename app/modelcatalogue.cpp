#include "app/modelcatalogue.h"

#include <QDebug>

namespace ModelCatalogue {

const QVector<Branding>& brandings()
{
    static const QVector<Branding> table = {
        {0, 0x1D6B, QStringLiteral("QX"), QStringLiteral("KV05"), {QStringLiteral("GC"), QStringLiteral("QX")}},
        {1, 0x343B, QStringLiteral("Velquarin"), QStringLiteral("KX10"), {QStringLiteral("GC"), QStringLiteral("OR")}},
    };
    return table;
}

const QVector<Model>& models()
{
    // The IDs are reference data; matching uses the display names only.
    static const QVector<Model> table = {
        {0x1D6B, 0x0104, 0, QStringLiteral("QX-T48-000")},
        {0x343B, 0x0103, 1, QStringLiteral("ORBIT 100")},
        {0x343B, 0x0305, 2, QStringLiteral("ORBIT 200")},
        {0x343B, 0x0306, 3, QStringLiteral("ORBIT 210")},
        {0x1D6B, 0x010E, 4, QStringLiteral("KV05-000")},
        {0x343B, 0x010E, 5, QStringLiteral("Oria KX10")},
        {0x1D6B, 0x010C, 6, QStringLiteral("QX-KV-10")},
        {0x343B, 0x010C, 7, QStringLiteral("ORBIT 01K")},
    };
    return table;
}

Branding brandingFor(int productFamily)
{
    for (const Branding& row : brandings()) {
        if (row.productFamily == productFamily)
            return row;
    }
    return Branding{};
}

int modelIndexForName(const QString& friendlyName)
{
    for (const Model& row : models()) {
        if (friendlyName.contains(row.displayName, Qt::CaseInsensitive))
            return row.modelIndex;
    }
    return kNoModel;
}

namespace {

// Finds the first key and the first "&" of the text; the field is the text
// between them. Fails when either is missing or the "&" comes before the end
// of the key. Stores the field and the index just past the "&".
bool findHexField(const QString& text, const QString& key, QString* hex, int* next)
{
    const int keyPos = text.indexOf(key);
    const int ampPos = text.indexOf(QLatin1Char('&'));
    if (keyPos < 0 || ampPos < 0 || ampPos < keyPos + key.size())
        return false;
    *hex = text.mid(keyPos + key.size(), ampPos - keyPos - key.size());
    *next = ampPos + 1;
    return true;
}

quint32 hexToUInt(const QString& hex, bool* ok)
{
    return QStringLiteral("0x%1").arg(hex).toUInt(ok, 16);
}

}  // namespace

bool parseVendorProduct(const QString& identity, quint32* vendorId, quint32* productId)
{
    if (identity.isEmpty())
        return false;

    QString vendorHex;
    int rest = 0;
    if (!findHexField(identity, QStringLiteral("vid_"), &vendorHex, &rest))
        return false;
    bool vendorOk = false;
    const quint32 vendor = hexToUInt(vendorHex, &vendorOk);

    QString productHex;
    int unused = 0;
    if (!findHexField(identity.mid(rest), QStringLiteral("pid_"), &productHex, &unused))
        return false;
    bool productOk = false;
    const quint32 product = hexToUInt(productHex, &productOk);

    qDebug() << "vid:" << vendor << " pid:" << product;
    if (vendorId)
        *vendorId = vendor;
    if (productId)
        *productId = product;
    // An unreadable vendor text leaves vendor ID 0, which no branding accepts.
    return productOk;
}

QString connectionStateText(int state, bool chinese)
{
    switch (state) {
    case kStateConnected:
        return chinese ? QStringLiteral("已连接") : QStringLiteral("CONNECTED");
    case kStateDisconnected:
        return chinese ? QStringLiteral("未连接") : QStringLiteral("DISCONNECTED");
    case kStateRestarting:
        return chinese ? QStringLiteral("正在重启") : QStringLiteral("RESTARTING");
    default:
        return QString();
    }
}

}  // namespace ModelCatalogue
