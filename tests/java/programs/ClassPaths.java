/*
 * Where classes come from: "probe" reports which copy of PathProbe the class path gave (the
 * first entry that has one) and whether the boot loader defined it; "url" writes a jar at run
 * time and loads a class of it through a URLClassLoader.
 */
import java.io.File;
import java.io.FileOutputStream;
import java.io.IOException;
import java.net.URL;
import java.net.URLClassLoader;
import java.util.jar.JarEntry;
import java.util.jar.JarOutputStream;
import lib.ClassFileWriter;

public class ClassPaths {
    public static void main(String[] args) throws Exception {
        if (args[0].equals("probe")) probe();
        else fromUrl();
    }

    private static void probe() throws Exception {
        Class<?> c = Class.forName("PathProbe");
        String loader = c.getClassLoader() == null ? "the boot loader" : "the application loader";
        System.out.println("PathProbe from the " + c.getMethod("where").invoke(null) + ", defined by "
                           + loader);
    }

    // A class whose static made() answers a string constant.
    private static byte[] madeClass() {
        ClassFileWriter w = new ClassFileWriter("gen/Made", "java/lang/Object", 52);
        int text = w.string("made at run time");
        w.constructor();
        w.method(ClassFileWriter.PUBLIC | ClassFileWriter.STATIC, "made", "()Ljava/lang/String;", 1,
                 0, new byte[] {0x13, (byte) (text >> 8), (byte) text, (byte) 0xb0});
        return w.bytes();
    }

    private static void fromUrl() throws Exception {
        File jar = File.createTempFile("classpaths", ".jar");
        jar.deleteOnExit();
        try (JarOutputStream out = new JarOutputStream(new FileOutputStream(jar))) {
            out.putNextEntry(new JarEntry("gen/Made.class"));
            out.write(madeClass());
            out.closeEntry();
        }
        try (URLClassLoader loader = new URLClassLoader(new URL[] {jar.toURI().toURL()})) {
            Class<?> c = loader.loadClass("gen.Made");
            System.out.println(c.getMethod("made").invoke(null) + ", by its URLClassLoader: "
                               + (c.getClassLoader() == loader));
        } catch (IOException e) {
            System.out.println(e);
        }
    }
}
