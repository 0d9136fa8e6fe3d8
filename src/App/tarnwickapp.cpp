#include "tarnwickapp.h"

#include "appstate.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QSvgRenderer>

TarnwickApp::TarnwickApp(AppState &state, QQmlEngine &engine, QUrl contentUrl, QSize firstWindowSize,
                         std::function<void()> terminate, QObject *parent)
    : QObject(parent), m_state(state), m_engine(engine), m_contentUrl(std::move(contentUrl)),
      m_firstWindowSize(firstWindowSize), m_delegate(std::move(terminate))
{
    m_state.replyToTermination = [this](bool approve) { m_delegate.replyToTermination(approve); };
}

TarnwickApp::~TarnwickApp()
{
    m_state.replyToTermination = nullptr;
    if (m_window)
        QObject::disconnect(m_window.get(), nullptr, this, nullptr);
}

QIcon TarnwickApp::programIcon()
{
    // Drawn here at the sizes task lists, switchers and title bars take, rather than through Qt's SVG icon plugin,
    // whose loading would hold back the window's first showing.
    QSvgRenderer renderer(QStringLiteral(":/tarnwick/tarnwick.svg"));
    QIcon icon;
    if (!renderer.isValid())
        return icon;
    for (int side : {16, 22, 24, 32, 48, 64, 128}) {
        QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        renderer.render(&painter);
        painter.end();
        icon.addPixmap(QPixmap::fromImage(std::move(image)));
    }
    return icon;
}

std::unique_ptr<QQuickWindow> TarnwickApp::makeWindow(QSize size)
{
    auto window = std::make_unique<QQuickWindow>();
    window->setTitle(QStringLiteral("Tarnwick"));
    window->setMinimumSize(QSize(694, 503));
    window->resize(size);
    return window;
}

void TarnwickApp::adoptWindow(std::unique_ptr<QQuickWindow> window)
{
    if (m_window || !window)
        return;
    m_window = std::move(window);
    connect(m_window.get(), &QWindow::visibleChanged, this, &TarnwickApp::visibilityChanged);
}

bool TarnwickApp::makeContent()
{
    if (m_hasContent)
        return true;
    if (!m_window)
        adoptWindow(makeWindow(m_firstWindowSize));
    // Loaders in the content that make their items asynchronously do it in the window's idle time.
    if (!m_engine.incubationController())
        m_engine.setIncubationController(m_window->incubationController());
    QVariantMap properties = m_windowProperties;
    properties.insert(QStringLiteral("shown"), m_window->isVisible());
    QQmlComponent component(&m_engine, m_contentUrl);
    std::unique_ptr<QObject> made(component.isReady() ? component.createWithInitialProperties(properties) : nullptr);
    auto *content = qobject_cast<QQuickItem *>(made.get());
    if (!content) {
        QStringList errors;
        for (const QQmlError &error : component.errors())
            errors.append(error.toString());
        m_windowError = errors.isEmpty() ? QStringLiteral("%1 is not an item").arg(m_contentUrl.toString())
                                         : errors.join(u'\n');
        return false;
    }
    made.release();
    content->setParent(m_window.get());
    content->setParentItem(m_window->contentItem());
    m_content = content;
    // The content takes the window's size, now and at every resize.
    const auto fit = [window = m_window.get(), content] { content->setSize(window->size()); };
    fit();
    connect(m_window.get(), &QWindow::widthChanged, content, fit);
    connect(m_window.get(), &QWindow::heightChanged, content, fit);
    m_hasContent = true;
    Q_EMIT mainWindowMade(m_window.get());
    return true;
}

bool TarnwickApp::showMainWindow()
{
    if (!makeContent())
        return false;
    // Only a hidden window is shown: show() on a shown one takes a maximised state away (the window manager then
    // gives the window a size of its own choosing), and a minimised one keeps its other states.
    if (!m_window->isVisible())
        m_window->show();
    else if (m_window->windowStates() & Qt::WindowMinimized)
        m_window->setWindowStates(m_window->windowStates() & ~Qt::WindowMinimized);
    m_window->raise();
    m_window->requestActivate();
    // A window that was visible already sends no visibleChanged.
    visibilityChanged(m_window->isVisible());
    return true;
}

bool TarnwickApp::finishStart()
{
    if (m_window && !m_hasContent && !m_window->isVisible())
        return true;
    return showMainWindow();
}

void TarnwickApp::visibilityChanged(bool visible)
{
    if (visible && m_hasContent) {
        m_delegate.state = &m_state;
        m_state.mainWindow = m_window.get();
        // The content is made once the event loop runs again: the window's map request goes out first, so a window
        // shown again appears at once and its content follows.
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (m_window && m_window->isVisible() && m_content)
                    m_content->setProperty("shown", true);
            },
            Qt::QueuedConnection);
        return;
    }
    if (m_hasContent && m_content)
        m_content->setProperty("shown", false);
    if (m_delegate.state == &m_state)
        m_delegate.state = nullptr;
    if (m_state.mainWindow == m_window.get())
        m_state.mainWindow = nullptr;
}
