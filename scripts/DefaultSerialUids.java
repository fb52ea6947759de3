/*
 * The serialVersionUID that ObjectStreamClass.lookup gives each serializable class, computed from
 * the class files alone: the declared constant when the class has a usable serialVersionUID
 * field, 0 for enums, otherwise the SHA-1 hash over the class's name, modifiers, interfaces,
 * fields, static initialiser, constructors and methods that the serialisation format defines.
 * Reading class files instead of loaded classes lets a newer JDK compute the values of another
 * class library's jars.
 *
 *   java DefaultSerialUids.java table OUT JAR...  writes "name uid" for every serializable class of
 *                                                 the jars (the first jar holding a name wins)
 *   java DefaultSerialUids.java check-runtime     compares with this JVM's ObjectStreamClass over
 *                                                 the class files of its own modules
 *   java DefaultSerialUids.java check-dir DIR     the same over the class files under DIR
 * The checks print each difference and end with status 1 when there is one.
 */
import java.io.ByteArrayOutputStream;
import java.io.DataInputStream;
import java.io.DataOutputStream;
import java.io.IOException;
import java.io.InputStream;
import java.io.ObjectStreamClass;
import java.io.PrintWriter;
import java.lang.reflect.Modifier;
import java.net.URI;
import java.net.URL;
import java.net.URLClassLoader;
import java.nio.file.FileSystem;
import java.nio.file.FileSystems;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.security.MessageDigest;
import java.util.ArrayList;
import java.util.Comparator;
import java.util.Enumeration;
import java.util.HashMap;
import java.util.List;
import java.util.Map;
import java.util.TreeMap;
import java.util.stream.Stream;
import java.util.zip.ZipEntry;
import java.util.zip.ZipFile;

public class DefaultSerialUids {
    static final int PUBLIC = 0x1, PRIVATE = 0x2, PROTECTED = 0x4, STATIC = 0x8, FINAL = 0x10,
            SYNCHRONIZED = 0x20, VOLATILE = 0x40, TRANSIENT = 0x80, NATIVE = 0x100,
            INTERFACE = 0x200, ABSTRACT = 0x400, STRICT = 0x800;
    static final int METHOD_MASK = PUBLIC | PRIVATE | PROTECTED | STATIC | FINAL | SYNCHRONIZED
            | NATIVE | ABSTRACT | STRICT;
    static final int FIELD_MASK = PUBLIC | PRIVATE | PROTECTED | STATIC | FINAL | VOLATILE
            | TRANSIENT;

    record Member(int flags, String name, String descriptor, Object constant) {
    }

    static final class ClassInfo {
        String name;            // with '/'
        int flags;              // Class.getModifiers: the InnerClasses entry of the class, if any
        String superName;       // null for java/lang/Object
        final List<String> interfaces = new ArrayList<>();
        final List<Member> fields = new ArrayList<>();
        final List<Member> methods = new ArrayList<>();
    }

    /** Thrown when a class's explicit serialVersionUID is not a constant of its class file. */
    static final class UnknownValue extends Exception {
        UnknownValue(String message) {
            super(message);
        }
    }

    // ---- Class files -----------------------------------------------------------------------

    static ClassInfo parse(byte[] bytes) throws IOException {
        DataInputStream in = new DataInputStream(new java.io.ByteArrayInputStream(bytes));
        if (in.readInt() != 0xCAFEBABE) throw new IOException("not a class file");
        in.readUnsignedShort();
        in.readUnsignedShort();
        int count = in.readUnsignedShort();
        Object[] pool = new Object[count];
        int[] tags = new int[count];
        for (int i = 1; i < count; i++) {
            int tag = in.readUnsignedByte();
            tags[i] = tag;
            switch (tag) {
                case 1 -> pool[i] = in.readUTF();
                case 3 -> pool[i] = in.readInt();
                case 4 -> pool[i] = in.readFloat();
                case 5 -> pool[i++] = in.readLong();
                case 6 -> pool[i++] = in.readDouble();
                case 7, 8, 16, 19, 20 -> pool[i] = in.readUnsignedShort();
                case 9, 10, 11, 12, 17, 18 -> pool[i] = in.readInt();
                case 15 -> {
                    in.readUnsignedByte();
                    in.readUnsignedShort();
                }
                default -> throw new IOException("constant pool tag " + tag);
            }
        }
        ClassInfo c = new ClassInfo();
        c.flags = in.readUnsignedShort();
        c.name = className(pool, in.readUnsignedShort());
        int superIndex = in.readUnsignedShort();
        c.superName = superIndex == 0 ? null : className(pool, superIndex);
        for (int n = in.readUnsignedShort(); n > 0; n--) {
            c.interfaces.add(className(pool, in.readUnsignedShort()));
        }
        readMembers(in, pool, c.fields);
        readMembers(in, pool, c.methods);
        for (int n = in.readUnsignedShort(); n > 0; n--) {
            String name = (String) pool[in.readUnsignedShort()];
            int length = in.readInt();
            if (!name.equals("InnerClasses")) {
                in.skipNBytes(length);
                continue;
            }
            for (int k = in.readUnsignedShort(); k > 0; k--) {
                int inner = in.readUnsignedShort();
                in.readUnsignedShort();
                in.readUnsignedShort();
                int flags = in.readUnsignedShort();
                if (inner != 0 && className(pool, inner).equals(c.name)) c.flags = flags;
            }
        }
        return c;
    }

    static String className(Object[] pool, int index) {
        return (String) pool[(Integer) pool[index]];
    }

    static void readMembers(DataInputStream in, Object[] pool, List<Member> into)
            throws IOException {
        for (int n = in.readUnsignedShort(); n > 0; n--) {
            int flags = in.readUnsignedShort();
            String name = (String) pool[in.readUnsignedShort()];
            String descriptor = (String) pool[in.readUnsignedShort()];
            Object constant = null;
            for (int a = in.readUnsignedShort(); a > 0; a--) {
                String attribute = (String) pool[in.readUnsignedShort()];
                int length = in.readInt();
                if (attribute.equals("ConstantValue")) {
                    constant = pool[in.readUnsignedShort()];
                } else {
                    in.skipNBytes(length);
                }
            }
            into.add(new Member(flags, name, descriptor, constant));
        }
    }

    // ---- The classes a computation can see ----------------------------------------------------

    /** Class files by name: jars or a directory first, then (when set) the running JDK's. */
    static final class Universe {
        final Map<String, byte[]> files = new HashMap<>();
        final Map<String, ClassInfo> parsed = new HashMap<>();
        FileSystem runtime;

        ClassInfo get(String name) throws IOException {
            ClassInfo c = parsed.get(name);
            if (c != null) return c;
            byte[] bytes = files.get(name);
            if (bytes == null && runtime != null) bytes = runtimeBytes(name);
            if (bytes == null) return null;
            c = parse(bytes);
            parsed.put(name, c);
            return c;
        }

        byte[] runtimeBytes(String name) throws IOException {
            try (Stream<Path> modules = Files.list(runtime.getPath("/modules"))) {
                for (Path module : (Iterable<Path>) modules::iterator) {
                    Path file = module.resolve(name + ".class");
                    if (Files.exists(file)) return Files.readAllBytes(file);
                }
            }
            return null;
        }

        boolean extendsOrImplements(String name, String target) throws IOException {
            if (name.equals(target)) return true;
            ClassInfo c = get(name);
            if (c == null) return false;
            if (c.superName != null && extendsOrImplements(c.superName, target)) return true;
            for (String i : c.interfaces) {
                if (extendsOrImplements(i, target)) return true;
            }
            return false;
        }
    }

    // ---- The value --------------------------------------------------------------------------

    static long serialUid(Universe u, ClassInfo c) throws IOException, UnknownValue {
        if (u.extendsOrImplements(c.name, "java/lang/Enum")) return 0L;
        for (Member f : c.fields) {
            if (!f.name.equals("serialVersionUID") || (f.flags & (STATIC | FINAL)) != (STATIC | FINAL)
                    || "JISCB".indexOf(f.descriptor.charAt(0)) < 0 || f.descriptor.length() != 1) {
                continue;
            }
            if (f.constant == null) throw new UnknownValue("serialVersionUID set by code");
            return ((Number) f.constant).longValue();
        }
        return defaultUid(c);
    }

    static long defaultUid(ClassInfo c) throws IOException {
        ByteArrayOutputStream bytes = new ByteArrayOutputStream();
        DataOutputStream out = new DataOutputStream(bytes);
        out.writeUTF(c.name.replace('/', '.'));

        List<Member> methods = new ArrayList<>(), constructors = new ArrayList<>();
        boolean initializer = false;
        for (Member m : c.methods) {
            if (m.name.equals("<init>")) {
                constructors.add(m);
            } else if (m.name.equals("<clinit>")) {
                initializer |= m.descriptor.equals("()V");
            } else {
                methods.add(m);
            }
        }
        int classFlags = c.flags & (PUBLIC | FINAL | INTERFACE | ABSTRACT);
        if ((classFlags & INTERFACE) != 0) {
            classFlags = methods.isEmpty() ? classFlags & ~ABSTRACT : classFlags | ABSTRACT;
        }
        out.writeInt(classFlags);

        List<String> interfaces = new ArrayList<>();
        for (String i : c.interfaces) interfaces.add(i.replace('/', '.'));
        interfaces.sort(Comparator.naturalOrder());
        for (String i : interfaces) out.writeUTF(i);

        List<Member> fields = new ArrayList<>(c.fields);
        fields.sort(Comparator.comparing(Member::name));
        for (Member f : fields) {
            int flags = f.flags & FIELD_MASK;
            if ((flags & PRIVATE) == 0 || (flags & (STATIC | TRANSIENT)) == 0) {
                out.writeUTF(f.name);
                out.writeInt(flags);
                out.writeUTF(f.descriptor);
            }
        }

        if (initializer) {
            out.writeUTF("<clinit>");
            out.writeInt(STATIC);
            out.writeUTF("()V");
        }

        constructors.sort(Comparator.comparing(Member::descriptor));
        for (Member m : constructors) writeMethod(out, m);
        methods.sort(Comparator.comparing(Member::name).thenComparing(Member::descriptor));
        for (Member m : methods) writeMethod(out, m);
        out.flush();

        byte[] hash;
        try {
            hash = MessageDigest.getInstance("SHA").digest(bytes.toByteArray());
        } catch (java.security.NoSuchAlgorithmException e) {
            throw new IllegalStateException(e);
        }
        long value = 0;
        for (int i = Math.min(hash.length, 8) - 1; i >= 0; i--) {
            value = (value << 8) | (hash[i] & 0xFF);
        }
        return value;
    }

    static void writeMethod(DataOutputStream out, Member m) throws IOException {
        int flags = m.flags & METHOD_MASK;
        if ((flags & PRIVATE) != 0) return;
        out.writeUTF(m.name);
        out.writeInt(flags);
        out.writeUTF(m.descriptor.replace('/', '.'));
    }

    // ---- Modes ------------------------------------------------------------------------------

    public static void main(String[] args) throws Exception {
        Universe u = new Universe();
        List<String> order = new ArrayList<>();
        switch (args.length == 0 ? "" : args[0]) {
            case "table" -> {
                for (int i = 2; i < args.length; i++) readJar(u, Paths.get(args[i]), order);
                System.exit(writeTable(u, order, Paths.get(args[1]), jarNames(args)));
            }
            case "check-runtime" -> {
                u.runtime = FileSystems.getFileSystem(URI.create("jrt:/"));
                try (Stream<Path> files = Files.walk(u.runtime.getPath("/modules"))) {
                    for (Path p : (Iterable<Path>) files::iterator) {
                        if (!p.toString().endsWith(".class")) continue;
                        String name = p.subpath(2, p.getNameCount()).toString();
                        name = name.substring(0, name.length() - ".class".length());
                        u.files.putIfAbsent(name, Files.readAllBytes(p));
                        order.add(name);
                    }
                }
                System.exit(check(u, order, ClassLoader.getPlatformClassLoader()));
            }
            case "check-dir" -> {
                Path dir = Paths.get(args[1]);
                u.runtime = FileSystems.getFileSystem(URI.create("jrt:/"));
                try (Stream<Path> files = Files.walk(dir)) {
                    for (Path p : (Iterable<Path>) files::iterator) {
                        if (!p.toString().endsWith(".class")) continue;
                        String name = dir.relativize(p).toString();
                        name = name.substring(0, name.length() - ".class".length());
                        u.files.put(name, Files.readAllBytes(p));
                        order.add(name);
                    }
                }
                ClassLoader loader = new URLClassLoader(new URL[] {dir.toUri().toURL()});
                System.exit(check(u, order, loader));
            }
            default -> {
                System.err.println("usage: table OUT JAR... | check-runtime | check-dir DIR");
                System.exit(2);
            }
        }
    }

    static List<String> jarNames(String[] args) {
        List<String> names = new ArrayList<>();
        for (int i = 2; i < args.length; i++) names.add(Paths.get(args[i]).getFileName().toString());
        return names;
    }

    static void readJar(Universe u, Path jar, List<String> order) throws IOException {
        try (ZipFile zip = new ZipFile(jar.toFile())) {
            for (Enumeration<? extends ZipEntry> e = zip.entries(); e.hasMoreElements();) {
                ZipEntry entry = e.nextElement();
                String name = entry.getName();
                if (!name.endsWith(".class") || name.startsWith("META-INF/")) continue;
                name = name.substring(0, name.length() - ".class".length());
                if (u.files.containsKey(name)) continue;
                try (InputStream in = zip.getInputStream(entry)) {
                    u.files.put(name, in.readAllBytes());
                }
                order.add(name);
            }
        }
    }

    static int writeTable(Universe u, List<String> names, Path out, List<String> jars)
            throws IOException {
        TreeMap<String, Long> table = new TreeMap<>();
        int unknown = 0;
        for (String name : names) {
            if (!u.extendsOrImplements(name, "java/io/Serializable")) continue;
            try {
                table.put(name.replace('/', '.'), serialUid(u, u.get(name)));
            } catch (UnknownValue e) {
                System.err.println("left out " + name + ": " + e.getMessage());
                unknown++;
            }
        }
        try (PrintWriter w = new PrintWriter(Files.newBufferedWriter(out))) {
            w.println("# The serialVersionUID of every serializable class of the jars below, as");
            w.println("# ObjectStreamClass gives it; written by scripts/serial_uid_table.sh.");
            for (String jar : jars) w.println("# " + jar);
            table.forEach((name, uid) -> w.println(name + " " + uid));
        }
        System.err.println(table.size() + " classes written, " + unknown + " left out");
        return 0;
    }

    static int check(Universe u, List<String> names, ClassLoader loader) throws IOException {
        int compared = 0, differ = 0, skipped = 0;
        for (String name : names) {
            if (name.endsWith("module-info") || name.endsWith("package-info")
                    || !u.extendsOrImplements(name, "java/io/Serializable")
                    || u.extendsOrImplements(name, "java/lang/Record")) {
                continue;
            }
            long expected;
            try {
                Class<?> c = Class.forName(name.replace('/', '.'), false, loader);
                // Another module's declared value is out of ObjectStreamClass's reach there.
                if (hasDeclaredUid(c) && !c.getModule().equals(Object.class.getModule())
                        && c.getModule().isNamed()) {
                    skipped++;
                    continue;
                }
                expected = ObjectStreamClass.lookup(c).getSerialVersionUID();
            } catch (Throwable t) {
                skipped++;
                continue;
            }
            long computed;
            try {
                computed = serialUid(u, u.get(name));
            } catch (UnknownValue e) {
                skipped++;
                continue;
            }
            compared++;
            if (computed != expected) {
                differ++;
                System.out.println(name + ": computed " + computed + ", runtime " + expected);
            }
        }
        System.out.println(compared + " classes compared, " + differ + " differ, " + skipped
                + " not comparable");
        return differ == 0 && compared > 0 ? 0 : 1;
    }

    static boolean hasDeclaredUid(Class<?> c) {
        try {
            c.getDeclaredField("serialVersionUID");
            return true;
        } catch (NoSuchFieldException e) {
            return false;
        }
    }
}
