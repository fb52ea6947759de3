/*
 * A static interface method between a class and an inherited default method of the same name
 * and descriptor, as separate compilation makes it: the static method is no member of the
 * subtypes, so reflection, invokeinterface, invokevirtual and method handles all reach the
 * default method past it. A loader that swaps each class named *_v1 for its *_v2 twin gives the
 * second compilation.
 */
import java.io.ByteArrayOutputStream;
import java.io.IOException;
import java.io.InputStream;
import java.lang.invoke.MethodHandles;
import java.lang.invoke.MethodType;
import java.util.function.Supplier;

public class StaticInterfaceInWay {
    public interface A_v1 {
    }

    public interface A_v2 {
        default String m() {
            return "A.m";
        }
    }

    public interface B extends A_v1 {
        static String m() {
            return "B.m";
        }
    }

    public interface C_v1 extends B {
        default String m() {
            return "C.m";
        }
    }

    public interface C_v2 extends B {
    }

    public static class D implements C_v1 {
    }

    public static class Task implements Supplier<String> {
        interface Probe {
            Object run() throws Throwable;
        }

        private final StringBuilder out = new StringBuilder();

        @Override
        public String get() {
            probe("getMethod C", () -> declarer(C_v1.class));
            probe("getMethod D", () -> declarer(D.class));
            probe("invokeinterface", () -> ((C_v1) new D()).m());
            probe("invokevirtual", () -> new D().m());
            probe("invokestatic", () -> B.m());
            probe("handle", () -> MethodHandles.lookup()
                    .findVirtual(C_v1.class, "m", MethodType.methodType(String.class))
                    .invoke(new D()));
            return out.toString();
        }

        private void probe(String label, Probe probe) {
            out.append(out.length() == 0 ? "" : "; ").append(label).append(' ');
            try {
                out.append(probe.run());
            } catch (Throwable t) {
                out.append(t);
            }
        }

        private static String declarer(Class<?> c) throws NoSuchMethodException {
            return c.getMethod("m").getDeclaringClass().getSimpleName();
        }
    }

    public static void main(String[] args) throws Exception {
        System.out.println("first compilation: " + new Task().get());
        ClassLoader second = new SecondCompilation(StaticInterfaceInWay.class.getClassLoader());
        Supplier<?> task = (Supplier<?>) Class.forName(Task.class.getName(), true, second)
                .newInstance();
        System.out.println("second compilation: " + task.get());
    }

    /* Defines this program's classes itself, each *_v1 from the bytes of its *_v2 twin. */
    static final class SecondCompilation extends ClassLoader {
        SecondCompilation(ClassLoader parent) {
            super(parent);
        }

        @Override
        protected Class<?> loadClass(String name, boolean resolve)
                throws ClassNotFoundException {
            if (!name.startsWith(StaticInterfaceInWay.class.getName())) {
                return super.loadClass(name, resolve);
            }
            synchronized (getClassLoadingLock(name)) {
                Class<?> c = findLoadedClass(name);
                return c != null ? c : findClass(name);
            }
        }

        @Override
        protected Class<?> findClass(String name) throws ClassNotFoundException {
            String source = name.endsWith("_v1") ? name.replaceFirst("_v1$", "_v2") : name;
            try (InputStream in = getResourceAsStream(source.replace('.', '/') + ".class")) {
                if (in == null) {
                    throw new ClassNotFoundException(name);
                }
                byte[] bytes = readAll(in);
                for (int i = 0; i + 2 < bytes.length; i++) {
                    if (bytes[i] == '_' && bytes[i + 1] == 'v' && bytes[i + 2] == '2') {
                        bytes[i + 2] = '1';
                    }
                }
                return defineClass(name, bytes, 0, bytes.length);
            } catch (IOException e) {
                throw new ClassNotFoundException(name, e);
            }
        }

        private static byte[] readAll(InputStream in) throws IOException {
            ByteArrayOutputStream out = new ByteArrayOutputStream();
            byte[] buffer = new byte[4096];
            for (int n; (n = in.read(buffer)) > 0;) {
                out.write(buffer, 0, n);
            }
            return out.toByteArray();
        }
    }
}
