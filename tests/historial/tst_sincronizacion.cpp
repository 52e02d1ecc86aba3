// Two application folders standing for two machines, synced through a bare repository on disk
// (file://), through the real windows: both end with the same files, merged script by script.
#include "GitPlano.h"
#include "Maquina.h"

#include <QApplication>
#include <QMenuBar>
#include <QStatusBar>

using ayudas::ui;

namespace {
const QVector<Script> kMenus{Rec("a", "1"), Rec("b", "2")};
const QVector<Script> kOtra{Rec("o", "1")};

// The folder's category files and their bytes.
using Carpeta = QMap<QString, QByteArray>;
Carpeta Archivos(const Maquina &m) {
    Carpeta r;
    for (const QString &a : m.archivos())
        r.insert(a, ayudas::LeerBytes(m.categorias() + '/' + a));
    return r;
}

// Opens the category, changes a script's code and saves.
void Editar(Maquina &m, const QString &categoria, const QString &script, const QString &codigo) {
    m.abrir(categoria);
    m.editar(script, codigo);
    m.guardar();
}

// A's library sent to an empty remote and received by B, whose folder starts empty.
struct DosEquipos {
    Remoto remoto;
    Maquina a{{{"Menus", kMenus}, {"Otra", kOtra}}, remoto.url};
    Maquina b{{}, remoto.url};
    DosEquipos() {
        QVERIFY(a.sincronizar().ok);
        QVERIFY(b.sincronizar().ok);
    }
};
} // namespace

class PruebaSincronizacion : public QObject {
    Q_OBJECT
private slots:
    void init() { QCOMPARE(QApplication::activeModalWidget(), nullptr); }

    // How each kind of change merges is for tst_mezcla; here, that the windows' commands travel both
    // ways and the list follows the folder.
    void ambosEquiposQuedanConLoCombinado() {
        DosEquipos e;
        e.a.agregarCategoria("Nueva");
        e.a.esperar();
        e.b.eliminarCategoria("Otra");
        QVERIFY(e.a.sincronizar().ok);
        QVERIFY(e.b.sincronizar().ok);
        QVERIFY(e.a.sincronizar().ok);
        const Carpeta esperado{{"Menus.rtn", Bytes(kMenus)}, {"Nueva.rtn", ""}};
        QCOMPARE(Archivos(e.a), esperado);
        QCOMPARE(Archivos(e.b), esperado);
        QStringList listadas; // the window lists what the folder now holds
        for (const QString &t : ayudas::Textos(ui(e.b.w)->lstCat))
            listadas << t + ".rtn";
        QCOMPARE(listadas, e.b.archivos());
    }

    // A script changed on both machines: the one that merges keeps both and says so in its summary,
    // and the other is told, by name, once it receives the merge.
    void lasCopiasSeDicenEnLosDosEquipos() {
        DosEquipos e;
        Editar(e.a, "Menus", "a", "1A");
        Editar(e.b, "Menus", "a", "1B");
        QVERIFY(e.a.sincronizar().ok);
        ayudas::Mensaje resumen;
        const git::Informe mezcla = e.b.sincronizar(&resumen);
        const QVector<mezcla::Copia> copias{{"Menus.rtn", "a", "a (otra copia)"}};
        QCOMPARE(mezcla.copias, copias);
        QCOMPARE(resumen.icono, QMessageBox::Information);
        QCOMPARE(resumen.texto,
                 QStringLiteral("Sincronización terminada con %1.\n\n"
                                "Recibido:\n• Menus: 1 script agregado\n\n"
                                "Enviado:\n• Menus: 1 script agregado, 1 modificado\n\n"
                                "Atención:\n• Menus: el script «a» se cambió en los dos equipos; se conservan las "
                                "dos versiones (la del otro equipo como «a (otra copia)»).")
                     .arg(e.remoto.url));
        const git::Informe recibe = e.a.sincronizar(&resumen);
        QVERIFY(recibe.ok);
        QCOMPARE(Archivos(e.a), Archivos(e.b));
        QCOMPARE(recibe.copiasRecibidas, copias);
        QCOMPARE(resumen.texto,
                 QStringLiteral("Sincronización terminada con %1.\n\n"
                                "Recibido:\n• Menus: 1 script agregado, 1 modificado\n\n"
                                "Atención:\n• Menus: el script «a» se cambió en los dos equipos; el otro equipo "
                                "conservó las dos versiones, como «a» y «a (otra copia)».")
                     .arg(e.remoto.url));
        // Told once: the next sync has nothing new to tell.
        QVERIFY(e.a.sincronizar().copiasRecibidas.isEmpty());
        // The version's message, as the history shows it, is for people.
        QCOMPARE(e.a.mensajes().first(), "Sincronización con " + e.remoto.url + ": Menus: 1 script agregado");
    }

    // Two machines that began with the same library, each with its own history: at their first
    // sync, what one of them changed is taken as changed there only.
    void sinHistoriaComunLoCambiadoEnUnEquipoNoEsConflicto_data() {
        QTest::addColumn<int>("quien"); // 0: the machine that syncs first, 1: the other
        QTest::newRow("script cambiado en el que sincroniza después") << 1;
        QTest::newRow("script cambiado en el que sincronizó antes") << 0;
    }
    void sinHistoriaComunLoCambiadoEnUnEquipoNoEsConflicto() {
        QFETCH(int, quien);
        Remoto remoto;
        const QList<std::pair<QString, QVector<Script>>> inicio{{"Menus", kMenus}, {"Otra", kOtra}};
        Maquina a(inicio, remoto.url);
        // The other began with the same library, in a repository of its own made by plain git on another day.
        Maquina b(inicio, remoto.url, 1, [](Estado &e) {
            gitplano::Git(e.carpetaCategorias(), "init -q -b main");
            gitplano::Git(e.carpetaCategorias(), "add -A");
            gitplano::Git(e.carpetaCategorias(), {"commit", "-q", "-m", "Biblioteca de inicio"}, {}, "2020-01-01T10:00:00");
        });
        Editar(quien == 0 ? a : b, "Menus", "a", "1X");
        QVERIFY(a.sincronizar().ok);
        const git::Informe primera = b.sincronizar();
        QVERIFY(primera.ok);
        QVERIFY2(primera.avisos.isEmpty(), qPrintable(primera.avisos.join('\n')));
        QVERIFY(primera.copias.isEmpty());
        QVERIFY(a.sincronizar().ok);
        const Carpeta esperado{{"Menus.rtn", Bytes({Rec("a", "1X"), Rec("b", "2")})}, {"Otra.rtn", Bytes(kOtra)}};
        QCOMPARE(Archivos(b), esperado);
        QCOMPARE(Archivos(a), esperado);
    }

    // A category renamed on one machine and changed on both arrives on the other as a rename: so the
    // summary says, so the merged version's message says, and its history goes on under the new name.
    void renombradaYCambiadaLlegaComoRenombre() {
        DosEquipos e;
        e.a.renombrarCategoria("Menus", "Comidas");
        e.a.esperar();
        Editar(e.a, "Comidas", "a", "1A");
        Editar(e.b, "Menus", "b", "2B");
        QVERIFY(e.a.sincronizar().ok);
        const git::Informe informe = e.b.sincronizar();
        QVERIFY(informe.ok);
        QCOMPARE(informe.recibido, QStringList{"Menus: renombrada a Comidas, 1 script modificado"});
        QCOMPARE(informe.avisos, QStringList{"Comidas: el otro equipo renombró Menus como Comidas; los cambios de este "
                                             "equipo en Menus quedan en Comidas."});
        QCOMPARE(e.b.mensajes().first(),
                 QStringLiteral("Sincronización con %1: Menus: renombrada a Comidas, 1 script modificado").arg(e.remoto.url));
        git::Repositorio r;
        QVERIFY(r.Abrir(e.b.categorias(), false));
        QVERIFY(r.Eliminadas().isEmpty());
        const QVector<git::Version> versiones = r.Versiones("Comidas.rtn");
        QVERIFY(!versiones.isEmpty());
        QCOMPARE(versiones.last().archivo, "Menus.rtn");
    }

    // The open category shows what the sync wrote into its file.
    void laCategoriaAbiertaMuestraLoRecibido() {
        DosEquipos e;
        Editar(e.a, "Menus", "b", "2A");
        QVERIFY(e.a.sincronizar().ok);
        e.b.abrir("Menus");
        QVERIFY(e.b.sincronizar().ok);
        QCOMPARE(e.b.w->categoriaAbierta(), "Menus");
        QCOMPARE(ayudas::Buscar(ui(e.b.w)->lstScripts, "b").siblingAtColumn(vista::ColCodigo).data(Qt::EditRole).toString(),
                 "2A");
    }

    // The sync's steps are told in the status bar while it runs, and the bar is left at rest.
    void avanceEnLaBarraDeEstado() {
        DosEquipos e;
        Editar(e.a, "Menus", "b", "2A");
        QSignalSpy avisos(ui(e.a.w)->barEstado, &QStatusBar::messageChanged);
        QVERIFY(e.a.sincronizar().ok);
        QStringList pasos;
        for (const QList<QVariant> &a : avisos)
            pasos << a.first().toString().section(QLatin1Char(' '), 0, 1);
        pasos.removeDuplicates();
        QCOMPARE(pasos, (QStringList{"Sincronizar: preparando", "Sincronizar: conectando", "Sincronizar: combinando",
                                     "Sincronizar: enviando", ""}));
        QCOMPARE(ui(e.a.w)->barEstado->currentMessage(), QString());
    }

    // What is only in the window is offered for saving first, and then sent.
    void preguntaGuardarAntesDeSincronizar() {
        DosEquipos e;
        e.a.abrir("Menus");
        e.a.editar("a", "sin guardar");
        QVERIFY(e.a.sincronizar().ok);
        QVERIFY(!ayudas::HayCambios(*e.a.w));
        QVERIFY(e.b.sincronizar().ok);
        QCOMPARE(e.b.bytes("Menus"), Bytes({Rec("a", "sin guardar"), Rec("b", "2")}));
    }

    void remotoInalcanzableNoCambiaNada_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("motivo");
        QTest::newRow("carpeta sin repositorio") << "file:///tmp"
                                                 << "no hay un repositorio en esa dirección";
        QTest::newRow("servidor que no responde") << "http://127.0.0.1:1/biblioteca.git"
                                                  << "no hay conexión con el servidor";
        QTest::newRow("ssh sin servidor") << "ssh://rutinero@127.0.0.1:1/biblioteca.git"
                                          << "no hay conexión con el servidor";
    }
    void remotoInalcanzableNoCambiaNada() {
        QFETCH(QString, url);
        QFETCH(QString, motivo);
        Maquina m({{"Menus", kMenus}, {"Otra", kOtra}}, url);
        Editar(m, "Menus", "a", "local");
        const auto antes = Archivos(m);
        const QStringList versiones = m.mensajes();
        ayudas::Mensaje resumen;
        const git::Informe informe = m.sincronizar(&resumen);
        QVERIFY(!informe.ok);
        QCOMPARE(resumen.icono, QMessageBox::Warning);
        // In Spanish only: git's own English words stay in the log.
        QCOMPARE(resumen.texto, QStringLiteral("No se pudo sincronizar.\n\nNo se pudo conectar con el repositorio remoto "
                                               "%1: %2. No se ha cambiado nada.")
                                    .arg(url, motivo));
        QCOMPARE(Archivos(m), antes);
        QCOMPARE(m.mensajes(), versiones);
        QVERIFY(m.w->menuBar()->isEnabled()); // the window works again
    }

    // With no address set, the command asks for one; cancelled, nothing happens.
    void sinDireccionPideUna() {
        Maquina m({{"Menus", kMenus}});
        bool visto = false;
        ayudas::AlAbrirseModal([&](QWidget *w) {
            visto = w->objectName() == QLatin1String("frmSincronizar");
            w->close();
        });
        ui(m.w)->mnuSincronizar->trigger();
        QVERIFY(visto);
        QVERIFY(!m.versiones().sincronizando());
    }

    // A folder that holds nothing becomes the shared repository; a password is never stored.
    void configurarLaDireccion() {
        Maquina m({{"Menus", kMenus}}, {}, 1);
        QTemporaryDir dir;
        const QString carpeta = dir.filePath("compartida.git");
        auto configurar = [&](const QString &texto, QMessageBox::StandardButton respuesta, ayudas::Mensaje *visto) {
            ayudas::AlAbrirseModal([=](QWidget *w) {
                auto *le = w->findChild<QLineEdit *>("txtRemoto");
                QVERIFY(le);
                le->setText(texto);
                ayudas::ContestarMensaje(respuesta, visto);
                w->findChild<QPushButton *>("cmdAceptar")->click();
                if (w->isVisible())
                    w->close();
            });
            ui(m.w)->mnuSincronizarConfig->trigger();
        };
        ayudas::Mensaje clave, crear;
        configurar("https://ana:secreta@servidor/biblioteca.git", QMessageBox::Ok, &clave);
        QCOMPARE(clave.texto, QStringLiteral("La dirección no debe llevar la clave: se pide en cada sincronización "
                                             "y nunca se guarda."));
        QVERIFY(m.c.estado.Remoto.isEmpty());
        configurar(carpeta, QMessageBox::Yes, &crear);
        QVERIFY(crear.visto);
        QCOMPARE(m.c.estado.Remoto, carpeta);
        QVERIFY(QFileInfo(carpeta + "/HEAD").isFile()); // a bare repository
        QVERIFY(m.sincronizar().ok);
    }
};

QTEST_MAIN(PruebaSincronizacion)
#include "tst_sincronizacion.moc"
