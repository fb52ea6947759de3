/*
 * A URL class loader that first defines the classes the image holds for it, with the code source
 * "tarvosabuiltin:/", and serves the image's resources through the built-in URL handler; the
 * class path's URLs come after.
 */
package sun.misc;

import com.orvel.java.net.protocol.rom.Handler;
import com.orvel.java.net.protocol.rom.ROMInputStream;
import java.io.IOException;
import java.net.MalformedURLException;
import java.net.URL;
import java.net.URLClassLoader;
import java.security.CodeSource;
import java.security.ProtectionDomain;
import java.security.cert.Certificate;
import java.util.ArrayList;
import java.util.Collections;
import java.util.Enumeration;
import java.util.List;

public class TarvosaRomUrlClassLoader extends URLClassLoader {

    private static final Handler ROM_HANDLER = new Handler();

    private final ProtectionDomain romDomain;

    public TarvosaRomUrlClassLoader(URL[] urls, ClassLoader parent) {
        super(urls, parent);
        romDomain = new ProtectionDomain(new CodeSource(romURL(""), (Certificate[]) null), null,
                this, null);
    }

    /* The system class loader of an executable with its main class fixed. */
    public TarvosaRomUrlClassLoader(ClassLoader parent) {
        this(new URL[0], parent);
    }

    /* The image class of that name defined for this loader, or null when there is none. */
    private native Class<?> loadClassFromROM0(String name, ProtectionDomain pd);

    @Override
    protected Class<?> findClass(String name) throws ClassNotFoundException {
        Class<?> c = loadClassFromROM0(name, romDomain);
        return c != null ? c : super.findClass(name);
    }

    @Override
    public URL findResource(String name) {
        return ROMInputStream.exists(name) ? romURL(name) : super.findResource(name);
    }

    @Override
    public Enumeration<URL> findResources(String name) throws IOException {
        List<URL> urls = new ArrayList<>();
        if (ROMInputStream.exists(name)) {
            urls.add(romURL(name));
        }
        urls.addAll(Collections.list(super.findResources(name)));
        return Collections.enumeration(urls);
    }

    private static URL romURL(String name) {
        try {
            return new URL(Handler.PROTOCOL, "", -1, "/" + name, ROM_HANDLER);
        } catch (MalformedURLException e) {
            throw new InternalError(e);
        }
    }
}
