/*
 * Class loaders of this VM. The VM keeps each loader's loaded classes in the set held by
 * loadedClasses_psArray (made by getNewPSArray), the generic-call descriptors of its natives in
 * callDataList_, and names it by uniqueClassLoaderID_. It asks a loader for classes through
 * loadClassInternal, for its loading lock through getClassLoadingLock, and for the location of a
 * protection domain through defineClassSourceLocation. Classes are defined through defineClass0;
 * native libraries are loaded through LoadLibrary.
 */
package java.lang;

import java.io.File;
import java.io.IOException;
import java.io.InputStream;
import java.lang.reflect.Constructor;
import java.lang.reflect.InvocationTargetException;
import java.net.MalformedURLException;
import java.net.URL;
import java.security.AccessController;
import java.security.CodeSource;
import java.security.PrivilegedAction;
import java.security.PrivilegedActionException;
import java.security.PrivilegedExceptionAction;
import java.security.ProtectionDomain;
import java.security.cert.Certificate;
import java.util.Collections;
import java.util.Enumeration;
import java.util.HashMap;
import java.util.HashSet;
import java.util.Hashtable;
import java.util.Map;
import java.util.Set;
import java.util.WeakHashMap;
import java.util.concurrent.ConcurrentHashMap;
import java.util.concurrent.atomic.AtomicLong;
import sun.misc.CompoundEnumeration;
import sun.misc.Resource;
import sun.misc.URLClassPath;
import sun.misc.VM;
import sun.reflect.CallerSensitive;
import sun.reflect.Reflection;
import sun.reflect.misc.ReflectUtil;
import sun.security.util.SecurityConstants;

public abstract class ClassLoader {

    private final ClassLoader parent;
    // Per class name locks of a parallel-capable loader; null for the others.
    private final ConcurrentHashMap<String, Object> parallelLockMap;
    private final Map<String, Certificate[]> package2certs;
    private final ProtectionDomain defaultDomain =
            new ProtectionDomain(new CodeSource(null, (Certificate[]) null), null, this, null);
    private final HashMap<String, Package> packages = new HashMap<>();

    /* The VM's words of a loader. */
    private Object loadedClasses_psArray;
    private long callDataList_;
    private long uniqueClassLoaderID_;

    private static final Certificate[] nocerts = new Certificate[0];
    private static final AtomicLong nextLoaderID = new AtomicLong();

    /* The VM's natives of a loader. */
    private native Object getNewPSArray();
    static native boolean isROMresource(String name);
    static native void load(LoadLibrary.NativeLibrary lib, String name);
    static native void unload(LoadLibrary.NativeLibrary lib);
    static native long getLibrarySymbolAddress0(long handle, String name);
    private native void freeCallDataList();
    private native Class<?> defineClass0(String name, byte[] b, int off, int len,
            ProtectionDomain pd);
    private native void resolveClass0(Class<?> c);
    private static native Class<?> findBootClass0(String name);
    private native Class<?> findLoadedClass0(String name);
    static native Class<?>[] getLoadedClassesFromLoader(ClassLoader loader);
    private static native AssertionStatusDirectives retrieveDirectives();

    /* The loaders that registered as parallel capable. */
    private static class ParallelLoaders {
        private static final Set<Class<? extends ClassLoader>> loaderTypes =
                Collections.newSetFromMap(new WeakHashMap<Class<? extends ClassLoader>,
                        Boolean>());

        static {
            synchronized (loaderTypes) {
                loaderTypes.add(ClassLoader.class);
            }
        }

        static boolean register(Class<? extends ClassLoader> c) {
            synchronized (loaderTypes) {
                if (loaderTypes.contains(c.getSuperclass())) {
                    loaderTypes.add(c);
                    return true;
                }
                return false;
            }
        }

        static boolean isRegistered(Class<? extends ClassLoader> c) {
            synchronized (loaderTypes) {
                return loaderTypes.contains(c);
            }
        }
    }

    private static Void checkCreateClassLoader() {
        SecurityManager security = System.getSecurityManager();
        if (security != null) {
            security.checkCreateClassLoader();
        }
        return null;
    }

    private ClassLoader(Void unused, ClassLoader parent) {
        this.parent = parent;
        if (ParallelLoaders.isRegistered(this.getClass())) {
            parallelLockMap = new ConcurrentHashMap<>();
            package2certs = new ConcurrentHashMap<>();
            assertionLock = new Object();
        } else {
            parallelLockMap = null;
            package2certs = new Hashtable<>();
            assertionLock = this;
        }
        loadedClasses_psArray = getNewPSArray();
        uniqueClassLoaderID_ = nextLoaderID.incrementAndGet();
    }

    protected ClassLoader(ClassLoader parent) {
        this(checkCreateClassLoader(), parent);
    }

    protected ClassLoader() {
        this(checkCreateClassLoader(), getSystemClassLoader());
    }

    public Class<?> loadClass(String name) throws ClassNotFoundException {
        return loadClass(name, false);
    }

    protected Class<?> loadClass(String name, boolean resolve) throws ClassNotFoundException {
        synchronized (getClassLoadingLock(name)) {
            Class<?> c = findLoadedClass(name);
            if (c == null) {
                try {
                    c = parent != null ? parent.loadClass(name, false)
                            : findBootstrapClassOrNull(name);
                } catch (ClassNotFoundException e) {
                    // Not found by the parent: this loader's own findClass below.
                }
                if (c == null) {
                    c = findClass(name);
                }
            }
            if (resolve) {
                resolveClass(c);
            }
            return c;
        }
    }

    protected Object getClassLoadingLock(String className) {
        Object lock = this;
        if (parallelLockMap != null) {
            Object newLock = new Object();
            lock = parallelLockMap.putIfAbsent(className, newLock);
            if (lock == null) {
                lock = newLock;
            }
        }
        return lock;
    }

    /* The VM's way into a Java loader. */
    private Class<?> loadClassInternal(String name) throws ClassNotFoundException {
        if (parallelLockMap == null) {
            synchronized (this) {
                return loadClass(name);
            }
        }
        return loadClass(name);
    }

    protected Class<?> findClass(String name) throws ClassNotFoundException {
        throw new ClassNotFoundException(name);
    }

    @Deprecated
    protected final Class<?> defineClass(byte[] b, int off, int len) throws ClassFormatError {
        return defineClass(null, b, off, len, null);
    }

    protected final Class<?> defineClass(String name, byte[] b, int off, int len)
            throws ClassFormatError {
        return defineClass(name, b, off, len, null);
    }

    private ProtectionDomain preDefineClass(String name, ProtectionDomain pd) {
        if (!checkName(name)) {
            throw new NoClassDefFoundError("IllegalName: " + name);
        }
        if (name != null && name.startsWith("java.")) {
            throw new SecurityException("Prohibited package name: "
                    + name.substring(0, name.lastIndexOf('.')));
        }
        if (pd == null) {
            pd = defaultDomain;
        }
        if (name != null) {
            checkCerts(name, pd.getCodeSource());
        }
        return pd;
    }

    /* Where the VM's verbose class loading says a class came from. */
    private String defineClassSourceLocation(ProtectionDomain pd) {
        CodeSource cs = pd.getCodeSource();
        return cs != null && cs.getLocation() != null ? cs.getLocation().toString() : null;
    }

    private void postDefineClass(Class<?> c, ProtectionDomain pd) {
        if (pd.getCodeSource() != null) {
            Certificate certs[] = pd.getCodeSource().getCertificates();
            if (certs != null) {
                setSigners(c, certs);
            }
        }
    }

    protected final Class<?> defineClass(String name, byte[] b, int off, int len,
            ProtectionDomain protectionDomain) throws ClassFormatError {
        protectionDomain = preDefineClass(name, protectionDomain);
        Class<?> c = defineClass0(name, b, off, len, protectionDomain);
        postDefineClass(c, protectionDomain);
        return c;
    }

    protected final Class<?> defineClass(String name, java.nio.ByteBuffer b,
            ProtectionDomain protectionDomain) throws ClassFormatError {
        int len = b.remaining();
        byte[] bytes = new byte[len];
        b.get(bytes);
        return defineClass(name, bytes, 0, len, protectionDomain);
    }

    private boolean checkName(String name) {
        if (name == null || name.length() == 0) {
            return true;
        }
        return name.indexOf('/') == -1 && (VM.allowArraySyntax() || name.charAt(0) != '[');
    }

    private void checkCerts(String name, CodeSource cs) {
        int i = name.lastIndexOf('.');
        String pname = i == -1 ? "" : name.substring(0, i);
        Certificate[] certs = cs != null ? cs.getCertificates() : null;
        Certificate[] pcerts;
        if (parallelLockMap == null) {
            synchronized (this) {
                pcerts = package2certs.get(pname);
                if (pcerts == null) {
                    package2certs.put(pname, certs == null ? nocerts : certs);
                }
            }
        } else {
            pcerts = ((ConcurrentHashMap<String, Certificate[]>) package2certs)
                    .putIfAbsent(pname, certs == null ? nocerts : certs);
        }
        if (pcerts != null && !sameCerts(pcerts, certs)) {
            throw new SecurityException("class \"" + name + "\"'s signer information does not"
                    + " match signer information of other classes in the same package");
        }
    }

    /* Whether two certificate arrays hold the same certificates, in any order. */
    private static boolean sameCerts(Certificate[] pcerts, Certificate[] certs) {
        Set<Certificate> a = new HashSet<>(java.util.Arrays.asList(
                certs == null ? nocerts : certs));
        Set<Certificate> b = new HashSet<>(java.util.Arrays.asList(pcerts));
        return a.equals(b);
    }

    protected final void resolveClass(Class<?> c) {
        resolveClass0(c);
    }

    protected final Class<?> findSystemClass(String name) throws ClassNotFoundException {
        ClassLoader system = getSystemClassLoader();
        if (system == null) {
            if (!checkName(name)) {
                throw new ClassNotFoundException(name);
            }
            Class<?> c = findBootClass0(name);
            if (c == null) {
                throw new ClassNotFoundException(name);
            }
            return c;
        }
        return system.loadClass(name);
    }

    private Class<?> findBootstrapClassOrNull(String name) {
        return checkName(name) ? findBootClass0(name) : null;
    }

    protected final Class<?> findLoadedClass(String name) {
        return checkName(name) ? findLoadedClass0(name) : null;
    }

    protected final void setSigners(Class<?> c, Object[] signers) {
        c.setSigners(signers);
    }

    public URL getResource(String name) {
        URL url = parent != null ? parent.getResource(name) : getBootstrapResource(name);
        return url != null ? url : findResource(name);
    }

    public Enumeration<URL> getResources(String name) throws IOException {
        @SuppressWarnings("unchecked")
        Enumeration<URL>[] tmp = (Enumeration<URL>[]) new Enumeration<?>[2];
        tmp[0] = parent != null ? parent.getResources(name) : getBootstrapResources(name);
        tmp[1] = findResources(name);
        return new CompoundEnumeration<>(tmp);
    }

    protected URL findResource(String name) {
        return null;
    }

    protected Enumeration<URL> findResources(String name) throws IOException {
        return Collections.emptyEnumeration();
    }

    @CallerSensitive
    protected static boolean registerAsParallelCapable() {
        Class<? extends ClassLoader> callerClass =
                Reflection.getCallerClass().asSubclass(ClassLoader.class);
        return ParallelLoaders.register(callerClass);
    }

    public static URL getSystemResource(String name) {
        ClassLoader system = getSystemClassLoader();
        return system == null ? getBootstrapResource(name) : system.getResource(name);
    }

    public static Enumeration<URL> getSystemResources(String name) throws IOException {
        ClassLoader system = getSystemClassLoader();
        return system == null ? getBootstrapResources(name) : system.getResources(name);
    }

    private static URL getBootstrapResource(String name) {
        Resource res = getBootstrapClassPath().getResource(name);
        return res != null ? res.getURL() : null;
    }

    private static Enumeration<URL> getBootstrapResources(String name) throws IOException {
        final Enumeration<Resource> e = getBootstrapClassPath().getResources(name);
        return new Enumeration<URL>() {
            public URL nextElement() {
                return e.nextElement().getURL();
            }

            public boolean hasMoreElements() {
                return e.hasMoreElements();
            }
        };
    }

    static URLClassPath getBootstrapClassPath() {
        return sun.misc.Launcher.getBootstrapClassPath();
    }

    public InputStream getResourceAsStream(String name) {
        URL url = getResource(name);
        try {
            return url != null ? url.openStream() : null;
        } catch (IOException e) {
            return null;
        }
    }

    public static InputStream getSystemResourceAsStream(String name) {
        URL url = getSystemResource(name);
        try {
            return url != null ? url.openStream() : null;
        } catch (IOException e) {
            return null;
        }
    }

    @CallerSensitive
    public final ClassLoader getParent() {
        if (parent == null) {
            return null;
        }
        SecurityManager sm = System.getSecurityManager();
        if (sm != null) {
            checkClassLoaderPermission(parent, Reflection.getCallerClass());
        }
        return parent;
    }

    @CallerSensitive
    public static ClassLoader getSystemClassLoader() {
        initSystemClassLoader();
        if (scl == null) {
            return null;
        }
        SecurityManager sm = System.getSecurityManager();
        if (sm != null) {
            checkClassLoaderPermission(scl, Reflection.getCallerClass());
        }
        return scl;
    }

    private static ClassLoader scl;
    private static boolean sclSet;

    private static synchronized void initSystemClassLoader() {
        if (sclSet) {
            return;
        }
        if (scl != null) {
            throw new IllegalStateException("recursive invocation");
        }
        sun.misc.Launcher l = sun.misc.Launcher.getLauncher();
        if (l != null) {
            scl = l.getClassLoader();
            try {
                scl = AccessController.doPrivileged(new SystemClassLoaderAction(scl));
            } catch (PrivilegedActionException pae) {
                Throwable oops = pae.getCause();
                if (oops instanceof InvocationTargetException) {
                    oops = oops.getCause();
                }
                throw oops instanceof Error ? (Error) oops : new Error(oops);
            }
        }
        sclSet = true;
    }

    /* The loader named by java.system.class.loader, made with the launcher's as its parent. */
    private static final class SystemClassLoaderAction
            implements PrivilegedExceptionAction<ClassLoader> {
        private final ClassLoader parent;

        SystemClassLoaderAction(ClassLoader parent) {
            this.parent = parent;
        }

        public ClassLoader run() throws Exception {
            String cls = System.getProperty("java.system.class.loader");
            if (cls == null) {
                return parent;
            }
            Constructor<?> ctor = Class.forName(cls, true, parent)
                    .getDeclaredConstructor(new Class<?>[] {ClassLoader.class});
            ClassLoader sys = (ClassLoader) ctor.newInstance(new Object[] {parent});
            Thread.currentThread().setContextClassLoader(sys);
            return sys;
        }
    }

    boolean isAncestor(ClassLoader cl) {
        for (ClassLoader acl = parent; acl != null; acl = acl.parent) {
            if (cl == acl) {
                return true;
            }
        }
        return false;
    }

    private static boolean needsClassLoaderPermissionCheck(ClassLoader from, ClassLoader to) {
        return from != to && from != null && !to.isAncestor(from);
    }

    static ClassLoader getClassLoader(Class<?> caller) {
        return caller == null ? null : caller.getClassLoader0();
    }

    static void checkClassLoaderPermission(ClassLoader cl, Class<?> caller) {
        SecurityManager sm = System.getSecurityManager();
        if (sm != null && needsClassLoaderPermissionCheck(getClassLoader(caller), cl)) {
            sm.checkPermission(SecurityConstants.GET_CLASSLOADER_PERMISSION);
        }
    }

    protected Package definePackage(String name, String specTitle, String specVersion,
            String specVendor, String implTitle, String implVersion, String implVendor,
            URL sealBase) throws IllegalArgumentException {
        synchronized (packages) {
            if (getPackage(name) != null) {
                throw new IllegalArgumentException(name);
            }
            Package pkg = new Package(name, specTitle, specVersion, specVendor, implTitle,
                    implVersion, implVendor, sealBase, this);
            packages.put(name, pkg);
            return pkg;
        }
    }

    protected Package getPackage(String name) {
        Package pkg;
        synchronized (packages) {
            pkg = packages.get(name);
        }
        if (pkg == null) {
            pkg = parent != null ? parent.getPackage(name) : Package.getSystemPackage(name);
            if (pkg != null) {
                synchronized (packages) {
                    Package known = packages.get(name);
                    if (known == null) {
                        packages.put(name, pkg);
                    } else {
                        pkg = known;
                    }
                }
            }
        }
        return pkg;
    }

    protected Package[] getPackages() {
        Map<String, Package> map;
        synchronized (packages) {
            map = new HashMap<>(packages);
        }
        Package[] inherited = parent != null ? parent.getPackages() : Package.getSystemPackages();
        for (Package p : inherited) {
            String pkgName = p.getName();
            if (map.get(pkgName) == null) {
                map.put(pkgName, p);
            }
        }
        return map.values().toArray(new Package[map.size()]);
    }

    protected String findLibrary(String libname) {
        return null;
    }

    /* Assertion status: what the launcher asked for, then what the program set. */
    final Object assertionLock;
    private boolean defaultAssertionStatus = false;
    private Map<String, Boolean> packageAssertionStatus = null;
    Map<String, Boolean> classAssertionStatus = null;

    public void setDefaultAssertionStatus(boolean enabled) {
        synchronized (assertionLock) {
            if (classAssertionStatus == null) {
                initializeJavaAssertionMaps();
            }
            defaultAssertionStatus = enabled;
        }
    }

    public void setPackageAssertionStatus(String packageName, boolean enabled) {
        synchronized (assertionLock) {
            if (packageAssertionStatus == null) {
                initializeJavaAssertionMaps();
            }
            packageAssertionStatus.put(packageName, enabled);
        }
    }

    public void setClassAssertionStatus(String className, boolean enabled) {
        synchronized (assertionLock) {
            if (classAssertionStatus == null) {
                initializeJavaAssertionMaps();
            }
            classAssertionStatus.put(className, enabled);
        }
    }

    public void clearAssertionStatus() {
        synchronized (assertionLock) {
            classAssertionStatus = new HashMap<>();
            packageAssertionStatus = new HashMap<>();
            defaultAssertionStatus = false;
        }
    }

    /* The class's own setting, else its innermost package's, else the default. */
    boolean desiredAssertionStatus(String className) {
        synchronized (assertionLock) {
            Boolean result = classAssertionStatus.get(className);
            if (result != null) {
                return result.booleanValue();
            }
            int dotIndex = className.lastIndexOf(".");
            if (dotIndex < 0) {
                result = packageAssertionStatus.get(null);
                if (result != null) {
                    return result.booleanValue();
                }
            }
            while (dotIndex > 0) {
                className = className.substring(0, dotIndex);
                result = packageAssertionStatus.get(className);
                if (result != null) {
                    return result.booleanValue();
                }
                dotIndex = className.lastIndexOf(".", dotIndex - 1);
            }
            return defaultAssertionStatus;
        }
    }

    private void initializeJavaAssertionMaps() {
        classAssertionStatus = new HashMap<>();
        packageAssertionStatus = new HashMap<>();
        AssertionStatusDirectives directives = retrieveDirectives();
        for (int i = 0; i < directives.classes.length; i++) {
            classAssertionStatus.put(directives.classes[i], directives.classEnabled[i]);
        }
        for (int i = 0; i < directives.packages.length; i++) {
            packageAssertionStatus.put(directives.packages[i], directives.packageEnabled[i]);
        }
        defaultAssertionStatus = directives.deflt;
    }

    /* The generic-call descriptors of the loader's natives go with the loader. */
    @Override
    protected void finalize() throws Throwable {
        freeCallDataList();
    }
}
