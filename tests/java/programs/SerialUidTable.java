/*
 * ObjectStreamClass's serialVersionUID of every class of a table written from the class files of
 * the class library's jars: streams written by another Java 8 VM read back only where each value
 * is the same. Prints each class whose value differs or whose lookup fails, then a last line.
 * A class whose static initialiser needs the AWT library, which this VM lacks, cannot be looked
 * up (the lookup initialises the class): such classes are counted on standard error instead.
 * Arguments: the table, then optionally the part to check and the number of parts (each part
 * takes every n-th class).
 */
import java.io.BufferedReader;
import java.io.FileReader;
import java.io.ObjectStreamClass;
import java.util.HashSet;
import java.util.Set;

public class SerialUidTable {
    static final String NO_AWT = "no awt in java.library.path";
    static final String NOT_INITIALIZED = "Could not initialize class ";

    // Classes whose initialisation failed for want of the AWT library.
    static final Set<String> needAwt = new HashSet<>();

    static boolean needsAwt(Throwable t) {
        for (Throwable e = t; e != null; e = e.getCause()) {
            String message = String.valueOf(e.getMessage());
            boolean awt = e instanceof UnsatisfiedLinkError && message.equals(NO_AWT)
                    || e instanceof NoClassDefFoundError && message.startsWith(NOT_INITIALIZED)
                            && failedForAwt(message.substring(NOT_INITIALIZED.length()));
            if (!awt) continue;
            for (StackTraceElement frame : e.getStackTrace()) {
                if (frame.getMethodName().equals("<clinit>")) needAwt.add(frame.getClassName());
            }
            return true;
        }
        return false;
    }

    // A class fails without a frame of its own when a super class failed.
    static boolean failedForAwt(String name) {
        try {
            for (Class<?> c = Class.forName(name, false, null); c != null; c = c.getSuperclass()) {
                if (needAwt.contains(c.getName())) return true;
            }
        } catch (ClassNotFoundException e) {
            return false;
        }
        return false;
    }

    public static void main(String[] args) throws Exception {
        int part = args.length > 2 ? Integer.parseInt(args[1]) : 0;
        int parts = args.length > 2 ? Integer.parseInt(args[2]) : 1;
        ClassLoader loader = ClassLoader.getSystemClassLoader();
        int differ = 0, unchecked = 0, row = 0;
        try (BufferedReader in = new BufferedReader(new FileReader(args[0]))) {
            for (String line; (line = in.readLine()) != null;) {
                if (line.startsWith("#") || row++ % parts != part) continue;
                int space = line.indexOf(' ');
                String name = line.substring(0, space);
                long expected = Long.parseLong(line.substring(space + 1));
                String found;
                try {
                    Class<?> c = Class.forName(name, false, loader);
                    long uid = ObjectStreamClass.lookup(c).getSerialVersionUID();
                    if (uid == expected) continue;
                    found = Long.toString(uid);
                } catch (Throwable t) {
                    if (needsAwt(t)) {
                        unchecked++;
                        continue;
                    }
                    found = t.toString();
                }
                System.out.println(name + ": " + expected + " expected, " + found);
                differ++;
            }
        }
        System.err.println(unchecked + " classes need the AWT library");
        System.out.println(differ == 0 ? "every class agrees" : differ + " classes differ");
    }
}
