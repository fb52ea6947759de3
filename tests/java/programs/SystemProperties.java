/*
 * System properties: -D definitions from the command line (empty values, values holding '='
 * or spaces, a name without '='), the standard properties of a Linux VM, and properties set,
 * read and cleared at run time.
 */
import java.io.File;
import java.util.Properties;
import java.util.TreeSet;

public class SystemProperties {
    public static void main(String[] args) throws Exception {
        Properties props = System.getProperties();
        for (String name : new TreeSet<>(props.stringPropertyNames())) {
            if (name.startsWith("test.")) {
                System.out.println(name + "=[" + props.getProperty(name) + "]");
            }
        }
        System.out.println("getInteger " + Integer.getInteger("test.number") + " getBoolean "
                + Boolean.getBoolean("test.flag") + " missing "
                + System.getProperty("test.missing", "fallback"));

        System.out.println("separators [" + File.separator + "] [" + File.pathSeparator + "] "
                + System.getProperty("line.separator").equals("\n"));
        System.out.println("os " + System.getProperty("os.name") + " "
                + System.getProperty("java.specification.version") + " "
                + System.getProperty("java.class.version"));
        String userDir = System.getProperty("user.dir");
        System.out.println("user.dir is the working directory "
                + new File(userDir).getCanonicalPath().equals(new File(".").getCanonicalPath()));
        String[] path = System.getProperty("java.class.path").split(File.pathSeparator);
        System.out.println("class path ends with " + new File(path[path.length - 1]).getName());
        for (String name : new String[] {"java.home", "java.io.tmpdir", "user.home", "user.name",
                "java.vendor", "java.version", "file.encoding"}) {
            String value = System.getProperty(name);
            System.out.println(name + (value != null && !value.isEmpty() ? " set" : " missing"));
        }

        System.setProperty("test.runtime", "set at run time");
        System.out.println(System.getProperty("test.runtime") + " "
                + System.clearProperty("test.runtime") + " "
                + System.getProperty("test.runtime"));
        Properties defaults = new Properties();
        defaults.setProperty("colour", "blue");
        Properties layered = new Properties(defaults);
        layered.setProperty("size", "large");
        System.out.println(layered.getProperty("colour") + " " + layered.getProperty("size") + " "
                + layered.size());
    }
}
