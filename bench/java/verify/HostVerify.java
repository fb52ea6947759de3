/*
 * The host JVM's side of the verifier's benchmark and fuzzer. Classes are defined through a
 * loader that takes java.* and javax.* from the running VM (so that both sides of the class
 * library agree on their public types) and every other class from the given rt.jar, and linked
 * by reflection, which links a class without initialising it.
 * Usage: java -Xverify:all HostVerify compare rt.jar directory
 *          every class file that directory/verdicts.txt lists, each through a fresh loader:
 *          "file verdict message" for each
 *        java -Xverify:all HostVerify all rt.jar
 *          every rt.jar class outside java.*, through one loader: the count, the failures and
 *          the CPU time of loading and linking
 */
import java.io.BufferedReader;
import java.io.IOException;
import java.io.InputStream;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.lang.management.ManagementFactory;
import java.lang.management.ThreadMXBean;
import java.util.Collections;
import java.util.zip.ZipEntry;
import java.util.zip.ZipFile;

public class HostVerify {
    private static final class RtLoader extends ClassLoader {
        private final ZipFile rt;

        RtLoader(ZipFile rt) {
            super(ClassLoader.getSystemClassLoader());
            this.rt = rt;
        }

        Class<?> define(byte[] bytes) {
            return defineClass(null, bytes, 0, bytes.length);
        }

        @Override
        protected Class<?> loadClass(String name, boolean resolve) throws ClassNotFoundException {
            synchronized (getClassLoadingLock(name)) {
                Class<?> c = findLoadedClass(name);
                if (c != null) return c;
                if (name.startsWith("java.")) return super.loadClass(name, resolve);
                if (name.startsWith("javax.")) {
                    try {
                        return super.loadClass(name, resolve);
                    } catch (ClassNotFoundException e) {
                        // a package that the running VM no longer has: rt.jar's
                    }
                }
                ZipEntry e = rt.getEntry(name.replace('.', '/') + ".class");
                if (e == null) throw new ClassNotFoundException(name);
                try (InputStream in = rt.getInputStream(e)) {
                    byte[] bytes = in.readAllBytes();
                    return defineClass(name, bytes, 0, bytes.length);
                } catch (IOException x) {
                    throw new ClassNotFoundException(name, x);
                }
            }
        }
    }

    private static String verdict(Throwable t) {
        if (t instanceof VerifyError) return "VerifyError";
        if (t instanceof ClassFormatError) return "ClassFormatError";
        if (t instanceof NoClassDefFoundError) return "NoClassDefFoundError";
        return t.getClass().getName();
    }

    public static void main(String[] args) throws IOException {
        if (args[0].equals("all")) {
            linkAll(args[1]);
            return;
        }
        Path dir = Paths.get(args[2]);
        try (ZipFile rt = new ZipFile(args[1]);
             BufferedReader lines = Files.newBufferedReader(dir.resolve("verdicts.txt"))) {
            for (String line; (line = lines.readLine()) != null;) {
                String file = line.substring(0, line.indexOf(' '));
                String result;
                try {
                    new RtLoader(rt).define(Files.readAllBytes(dir.resolve(file)))
                        .getDeclaredFields();
                    result = "accepted";
                } catch (Throwable t) {
                    String message = String.valueOf(t.getMessage()).replace('\n', ' ');
                    result = verdict(t) + " " + message;
                }
                System.out.println(file + " " + result);
            }
        }
    }

    private static void linkAll(String rtJar) throws IOException {
        ThreadMXBean bean = ManagementFactory.getThreadMXBean();
        int linked = 0, failed = 0;
        long cpu = 0;
        try (ZipFile rt = new ZipFile(rtJar)) {
            RtLoader loader = new RtLoader(rt);
            for (ZipEntry e : Collections.list(rt.entries())) {
                String name = e.getName();
                if (!name.endsWith(".class") || name.startsWith("java/")) continue;
                name = name.substring(0, name.length() - 6).replace('/', '.');
                long start = bean.getCurrentThreadCpuTime();
                try {
                    Class.forName(name, false, loader).getDeclaredFields();
                    linked++;
                } catch (Throwable t) {
                    failed++;
                }
                cpu += bean.getCurrentThreadCpuTime() - start;
            }
        }
        System.out.printf("%d classes of rt.jar loaded and linked, %d failed, in %.2f s of CPU time%n",
                          linked, failed, cpu / 1e9);
    }
}
