#include "viewsetup.h"

#include "appiconprovider.h"
#include "symbolimageprovider.h"

#include <QProcessEnvironment>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>

void ViewSetup::prepareEngine(QQmlEngine &engine, IconCache *icons)
{
    // The static modules live in the resources; without this path one of our QML files importing another module of
    // ours fails with "is not a type".
    engine.addImportPath(QStringLiteral("qrc:/"));
    engine.addImageProvider(QStringLiteral("symbol"), new SymbolImageProvider);
    if (icons)
        addIconProvider(engine, *icons);
}

void ViewSetup::addIconProvider(QQmlEngine &engine, IconCache &icons)
{
    engine.addImageProvider(QStringLiteral("appicon"), new AppIconProvider(icons));
}

bool ViewSetup::importModules(QQmlEngine &engine)
{
    // The window's QML files and the views they show at start import no other module; the sheets' extra ones
    // (QtQuick.Dialogs) load when a sheet is first opened.
    static const QByteArray imports = "import QtQuick\n"
                                      "import QtQuick.Controls.Basic\n"
                                      "import QtQuick.Layouts\n"
                                      "import QtQuick.Templates\n"
                                      "import Tarnwick.App\n"
                                      "import Tarnwick.ViewModels\n"
                                      "import Tarnwick.Views\n"
                                      "QtObject {}\n";
    QQmlComponent component(&engine);
    component.setData(imports, QUrl(QStringLiteral("qrc:/Tarnwick/Views/imports.qml")));
    return component.isReady();
}

bool ViewSetup::softwareSceneGraphChosen(const QProcessEnvironment &env)
{
    for (const char *name : {"QT_QUICK_BACKEND", "QMLSCENE_DEVICE", "QSG_RHI_BACKEND"}) {
        if (!env.value(QString::fromLatin1(name)).isEmpty())
            return false;
    }
    return true;
}

void ViewSetup::chooseSceneGraph(const QProcessEnvironment &env)
{
    if (softwareSceneGraphChosen(env))
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
}
