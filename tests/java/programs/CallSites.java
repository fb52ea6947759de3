/*
 * Call sites: mutable, volatile and constant call sites and their dynamic invokers, and real
 * invokedynamic instructions in a class written here byte by byte, whose bootstrap methods link,
 * relink through a shared mutable call site, race and fail.
 */
import java.io.*;
import java.lang.invoke.*;
import java.util.*;
import java.util.concurrent.*;
import java.util.concurrent.atomic.*;

public class CallSites {
    static final MutableCallSite SHARED =
            new MutableCallSite(MethodType.methodType(String.class));
    static final AtomicInteger bootstraps = new AtomicInteger();
    static final CyclicBarrier raceBarrier = new CyclicBarrier(2);

    static String first() {
        return "first";
    }

    static String second() {
        return "second";
    }

    static String greet(String who) {
        return "hello " + who;
    }

    static MethodHandle constant(String value) {
        return MethodHandles.constant(String.class, value);
    }

    // The one bootstrap method of the generated class: the call site's name says what it does.
    public static CallSite bootstrap(MethodHandles.Lookup caller, String name, MethodType type)
            throws Throwable {
        bootstraps.incrementAndGet();
        switch (name) {
        case "linked":
            return new ConstantCallSite(constant("linked by " + caller.lookupClass().getName()));
        case "shared":
            return SHARED;
        case "greet":
            return new ConstantCallSite(caller.findStatic(CallSites.class, "greet", type));
        case "race":
            // Both threads bootstrap at once where the VM lets them; each offers its own target.
            try {
                raceBarrier.await(2, TimeUnit.SECONDS);
            } catch (TimeoutException | BrokenBarrierException e) {
                // Bootstrapping one thread at a time is allowed too.
            }
            return new ConstantCallSite(constant(Thread.currentThread().getName()));
        case "illegalArgument":
            throw new IllegalArgumentException("refused");
        case "noClassDef":
            throw new NoClassDefFoundError("Missing");
        case "bootstrapError":
            throw new BootstrapMethodError("own");
        case "nullSite":
            return null;
        case "wrongType":
            return new ConstantCallSite(MethodHandles.constant(Integer.class, 1));
        default:
            throw new AssertionError(name);
        }
    }

    public static void main(String[] args) throws Throwable {
        mutableCallSites();
        invokeDynamic();
        constants();
    }

    static String call(MethodHandle invoker) throws Throwable {
        return (String) invoker.invokeExact();
    }

    static void mutableCallSites() throws Throwable {
        MethodHandles.Lookup lookup = MethodHandles.lookup();
        MethodType type = MethodType.methodType(String.class);
        MethodHandle first = lookup.findStatic(CallSites.class, "first", type);
        MethodHandle second = lookup.findStatic(CallSites.class, "second", type);

        MutableCallSite site = new MutableCallSite(first);
        MethodHandle invokerA = site.dynamicInvoker();
        MethodHandle invokerB = site.dynamicInvoker();
        // Warm the invokers, then retarget: every caller, old invoker or new, sees the change.
        StringBuilder before = new StringBuilder();
        for (int i = 0; i < 3; i++) {
            before.append(call(invokerA)).append(' ').append(call(invokerB)).append(' ');
        }
        site.setTarget(second);
        MethodHandle invokerC = site.dynamicInvoker();
        System.out.println("mutable: " + before + "-> " + call(invokerA) + " " + call(invokerB)
                + " " + call(invokerC) + " " + (String) site.getTarget().invokeExact());

        // Threads calling through the invoker see a target set by another thread.
        site.setTarget(first);
        MethodHandle invoker = site.dynamicInvoker();
        int threads = 4;
        CyclicBarrier retargeted = new CyclicBarrier(threads + 1);
        CountDownLatch warmed = new CountDownLatch(threads);
        String[] seen = new String[threads];
        List<Thread> workers = new ArrayList<>();
        for (int t = 0; t < threads; t++) {
            int index = t;
            Thread worker = new Thread(() -> {
                try {
                    String warm = call(invoker);
                    warmed.countDown();
                    retargeted.await();
                    seen[index] = warm + ">" + call(invoker);
                } catch (Throwable e) {
                    seen[index] = e.toString();
                }
            });
            workers.add(worker);
            worker.start();
        }
        warmed.await();
        site.setTarget(second);
        MutableCallSite.syncAll(new MutableCallSite[] {site});
        retargeted.await();
        for (Thread worker : workers) {
            worker.join();
        }
        System.out.println("threads: " + Arrays.toString(seen));

        VolatileCallSite flag = new VolatileCallSite(first);
        MethodHandle flagInvoker = flag.dynamicInvoker();
        String beforeFlag = call(flagInvoker);
        flag.setTarget(second);
        System.out.println("volatile: " + beforeFlag + " -> " + call(flagInvoker));

        ConstantCallSite fixed = new ConstantCallSite(first);
        String fixedResult = call(fixed.dynamicInvoker());
        try {
            fixed.setTarget(second);
            System.out.println("constant: retargeted");
        } catch (UnsupportedOperationException e) {
            System.out.println("constant: " + fixedResult + ", setTarget refused");
        }
        try {
            site.setTarget(MethodHandles.constant(Integer.class, 1));
        } catch (WrongMethodTypeException e) {
            System.out.println("mutable: target of another type refused");
        }

        SwitchPoint switchPoint = new SwitchPoint();
        MethodHandle guarded = switchPoint.guardWithTest(first, second);
        String whileValid = call(guarded);
        SwitchPoint.invalidateAll(new SwitchPoint[] {switchPoint});
        System.out.println("switch point: " + whileValid + " -> " + call(guarded) + " "
                + switchPoint.hasBeenInvalidated());
    }

    static void invokeDynamic() throws Throwable {
        String[] names = {"linked", "shared", "shared", "race", "illegalArgument", "noClassDef",
                "bootstrapError", "nullSite", "wrongType"};
        Class<?> generated = new ClassLoader(CallSites.class.getClassLoader()) {
            Class<?> define(byte[] bytes) {
                return defineClass("GeneratedSites", bytes, 0, bytes.length);
            }
        }.define(generatedClass(names));

        // A site links once: the second call does not bootstrap again.
        int before = bootstraps.get();
        String once = run(generated, "linked", 0);
        String twice = run(generated, "linked", 0);
        System.out.println("linked: " + once + ", " + twice + ", bootstraps "
                + (bootstraps.get() - before));

        // Two sites sharing one mutable call site both follow its target.
        SHARED.setTarget(MethodHandles.constant(String.class, "one"));
        String a = run(generated, "shared", 1);
        String b = run(generated, "shared", 2);
        SHARED.setTarget(MethodHandles.constant(String.class, "two"));
        System.out.println("shared: " + a + " " + b + " -> " + run(generated, "shared", 1) + " "
                + run(generated, "shared", 2));

        // Two threads that bootstrap one site at once end up with the same target.
        String[] race = new String[2];
        Thread[] racers = new Thread[2];
        for (int i = 0; i < 2; i++) {
            int index = i;
            racers[i] = new Thread(() -> {
                try {
                    race[index] = run(generated, "race", 3);
                } catch (Throwable e) {
                    race[index] = e.toString();
                }
            }, "racer" + i);
            racers[i].start();
        }
        for (Thread racer : racers) {
            racer.join();
        }
        System.out.println("race: one target " + race[0].equals(race[1]) + ", now "
                + race[0].equals(run(generated, "race", 3)));

        // Bootstrap failures.
        for (int i = 4; i < names.length; i++) {
            String outcome;
            try {
                outcome = "returned " + run(generated, names[i], i);
            } catch (Throwable t) {
                outcome = t.getClass().getName();
                if (t.getCause() != null) {
                    outcome += " caused by " + t.getCause().getClass().getName();
                }
            }
            System.out.println(names[i] + ": " + outcome);
        }
    }

    public static class Box {
        public static int count;
        public int value;

        public Box(int value) {
            this.value = value;
            count++;
        }

        public String show() {
            return "box " + value;
        }

        public static Box make(int value) {
            return new Box(value * 10);
        }
    }

    public abstract static class Area {
        public abstract double area();
    }

    static final class Loader extends ClassLoader {
        Loader() {
            super(CallSites.class.getClassLoader());
        }

        Class<?> define(String name, byte[] bytes) {
            return defineClass(name, bytes, 0, bytes.length);
        }
    }

    static Object invoked(Check check) {
        try {
            return check.run();
        } catch (Throwable t) {
            return t.getClass().getName();
        }
    }

    interface Check {
        Object run() throws Throwable;
    }

    // Method type and method handle constants of every reference kind, loaded by ldc; handles to
    // methods that a class lacks; malformed constants refused when the class is defined.
    static void constants() throws Throwable {
        ClassWriter writer = new ClassWriter("GeneratedConstants", "java/lang/Object");
        ConstantPool pool = writer.pool;
        String box = "CallSites$Box";
        int[] constants = {pool.methodType("(I[JLjava/lang/String;)V"),
                pool.methodHandle(1, pool.fieldRef(box, "value", "I")),
                pool.methodHandle(2, pool.fieldRef(box, "count", "I")),
                pool.methodHandle(3, pool.fieldRef(box, "value", "I")),
                pool.methodHandle(4, pool.fieldRef(box, "count", "I")),
                pool.methodHandle(5, pool.methodRef(box, "show", "()Ljava/lang/String;")),
                pool.methodHandle(6, pool.methodRef(box, "make", "(I)LCallSites$Box;")),
                pool.methodHandle(7, pool.methodRef("java/lang/Object", "toString",
                        "()Ljava/lang/String;")),
                pool.methodHandle(8, pool.methodRef(box, "<init>", "(I)V")),
                pool.methodHandle(9, pool.interfaceMethodRef("java/util/function/Supplier",
                        "get", "()Ljava/lang/Object;"))};
        for (int i = 0; i < constants.length; i++) {
            writer.staticMethod("constant" + i, "()Ljava/lang/Object;", 0x13, constants[i] >> 8,
                    constants[i], 0xb0);
        }
        Loader loader = new Loader();
        Class<?> generated = loader.define("GeneratedConstants", writer.toBytes());
        Object[] values = new Object[constants.length];
        for (int i = 0; i < constants.length; i++) {
            values[i] = generated.getMethod("constant" + i).invoke(null);
        }
        System.out.println("method type " + values[0] + ", loaded once "
                + (values[0] == generated.getMethod("constant0").invoke(null)));
        StringBuilder types = new StringBuilder("handle types");
        for (int i = 1; i < values.length; i++) {
            types.append(' ').append(((MethodHandle) values[i]).type());
        }
        System.out.println(types);
        MethodHandle[] h = new MethodHandle[values.length];
        for (int i = 1; i < values.length; i++) {
            h[i] = (MethodHandle) values[i];
        }
        Box target = new Box(3);
        h[3].invoke(target, 8);
        h[4].invoke(100);
        java.util.function.Supplier<String> supplier = () -> "supplied";
        System.out.println("handle calls " + (int) h[1].invoke(target) + " "
                + (int) h[2].invoke() + " " + (String) h[5].invoke(target) + " "
                + ((Box) h[6].invoke(4)).show() + " " + ((Box) h[8].invoke(5)).show() + " "
                + h[9].invoke(supplier) + " " + invoked(() -> h[5].invoke((Object) null)));

        // A class that declares neither the interface method nor the abstract method it inherits.
        ClassWriter partial = new ClassWriter("GeneratedPartial", "CallSites$Area",
                "java/util/function/Supplier");
        partial.constructor("CallSites$Area");
        Object lacking = loader.define("GeneratedPartial", partial.toBytes()).newInstance();
        MethodHandles.Lookup lookup = MethodHandles.lookup();
        MethodHandle get = lookup.findVirtual(java.util.function.Supplier.class, "get",
                MethodType.methodType(Object.class));
        MethodHandle area = lookup.findVirtual(Area.class, "area",
                MethodType.methodType(double.class));
        System.out.println("missing implementations: "
                + invoked(() -> ((java.util.function.Supplier<?>) lacking).get()) + " "
                + invoked(() -> get.invoke(lacking)) + " "
                + invoked(() -> area.invoke(lacking)));

        // Malformed constants.
        String[] kinds = {"method type", "handle kind"};
        for (String kind : kinds) {
            ClassWriter bad = new ClassWriter("GeneratedBad", "java/lang/Object");
            int constant = kind.equals("method type") ? bad.pool.methodType("(Q)V")
                    : bad.pool.methodHandle(10, bad.pool.methodRef(box, "show",
                            "()Ljava/lang/String;"));
            bad.staticMethod("constant", "()Ljava/lang/Object;", 0x13, constant >> 8, constant,
                    0xb0);
            // Refused when the class is defined or when the constant is first loaded.
            System.out.println("malformed " + kind + ": " + invoked(() -> {
                try {
                    return new Loader().define("GeneratedBad", bad.toBytes())
                            .getMethod("constant").invoke(null);
                } catch (java.lang.reflect.InvocationTargetException e) {
                    throw e.getCause();
                }
            }));
        }
    }

    static String run(Class<?> generated, String name, int index) throws Throwable {
        try {
            return (String) generated.getMethod(name + index).invoke(null);
        } catch (java.lang.reflect.InvocationTargetException e) {
            throw e.getCause();
        }
    }

    // A class GeneratedSites whose public static method <name><i>()Ljava/lang/String; runs one
    // invokedynamic instruction named names[i], bootstrapped by CallSites.bootstrap.
    static byte[] generatedClass(String[] names) throws IOException {
        ClassWriter writer = new ClassWriter("GeneratedSites", "java/lang/Object");
        ConstantPool pool = writer.pool;
        int bootstrap = pool.methodHandle(6, pool.methodRef("CallSites", "bootstrap",
                "(Ljava/lang/invoke/MethodHandles$Lookup;Ljava/lang/String;"
                        + "Ljava/lang/invoke/MethodType;)Ljava/lang/invoke/CallSite;"));
        writer.bootstrapMethod = bootstrap;
        for (int i = 0; i < names.length; i++) {
            int site = pool.invokeDynamic(0, pool.nameAndType(names[i], "()Ljava/lang/String;"));
            writer.staticMethod(names[i] + i, "()Ljava/lang/String;", 0xba, site >> 8, site, 0, 0,
                    0xb0);
        }
        return writer.toBytes();
    }

    static final class ClassWriter {
        final ConstantPool pool = new ConstantPool();
        private final ByteArrayOutputStream methods = new ByteArrayOutputStream();
        private final DataOutputStream out = new DataOutputStream(methods);
        private final int thisClass;
        private final int superClass;
        private int interfaceClass;
        private int methodCount;
        int bootstrapMethod;

        ClassWriter(String name, String superName, String... interfaces) throws IOException {
            thisClass = pool.classRef(name);
            superClass = pool.classRef(superName);
            if (interfaces.length > 0) {
                interfaceClass = pool.classRef(interfaces[0]);
            }
        }

        void method(int access, String name, String descriptor, int maxLocals, int... code)
                throws IOException {
            out.writeShort(access);
            out.writeShort(pool.utf8(name));
            out.writeShort(pool.utf8(descriptor));
            out.writeShort(1);
            out.writeShort(pool.utf8("Code"));
            out.writeInt(2 + 2 + 4 + code.length + 2 + 2);
            out.writeShort(2); // max stack
            out.writeShort(maxLocals);
            out.writeInt(code.length);
            for (int b : code) {
                out.writeByte(b);
            }
            out.writeShort(0); // exception table
            out.writeShort(0); // attributes
            methodCount++;
        }

        void staticMethod(String name, String descriptor, int... code) throws IOException {
            method(0x09, name, descriptor, 0, code);
        }

        // A public constructor that only runs the superclass's no-argument constructor.
        void constructor(String superName) throws IOException {
            int init = pool.methodRef(superName, "<init>", "()V");
            method(0x01, "<init>", "()V", 1, 0x2a, 0xb7, init >> 8, init, 0xb1);
        }

        byte[] toBytes() throws IOException {
            int attributeName = bootstrapMethod != 0 ? pool.utf8("BootstrapMethods") : 0;
            ByteArrayOutputStream bytes = new ByteArrayOutputStream();
            DataOutputStream file = new DataOutputStream(bytes);
            file.writeInt(0xCAFEBABE);
            file.writeShort(0);
            file.writeShort(52);
            pool.write(file);
            file.writeShort(0x21);
            file.writeShort(thisClass);
            file.writeShort(superClass);
            file.writeShort(interfaceClass != 0 ? 1 : 0);
            if (interfaceClass != 0) {
                file.writeShort(interfaceClass);
            }
            file.writeShort(0); // fields
            file.writeShort(methodCount);
            out.flush();
            methods.writeTo(file);
            if (bootstrapMethod == 0) {
                file.writeShort(0);
            } else {
                file.writeShort(1);
                file.writeShort(attributeName);
                file.writeInt(2 + 2 + 2);
                file.writeShort(1);
                file.writeShort(bootstrapMethod);
                file.writeShort(0);
            }
            file.flush();
            return bytes.toByteArray();
        }
    }

    static final class ConstantPool {
        private final ByteArrayOutputStream bytes = new ByteArrayOutputStream();
        private final DataOutputStream out = new DataOutputStream(bytes);
        private final Map<String, Integer> entries = new HashMap<>();
        private int count = 1;

        private int entry(String key, int tag, int... operands) throws IOException {
            Integer known = entries.get(key);
            if (known != null) {
                return known;
            }
            out.writeByte(tag);
            if (tag == 15) {
                out.writeByte(operands[0]);
                out.writeShort(operands[1]);
            } else {
                for (int operand : operands) {
                    out.writeShort(operand);
                }
            }
            entries.put(key, count);
            return count++;
        }

        int utf8(String text) throws IOException {
            String key = "utf8 " + text;
            Integer known = entries.get(key);
            if (known != null) {
                return known;
            }
            out.writeByte(1);
            out.writeUTF(text);
            entries.put(key, count);
            return count++;
        }

        int classRef(String name) throws IOException {
            return entry("class " + name, 7, utf8(name));
        }

        int nameAndType(String name, String descriptor) throws IOException {
            return entry("nat " + name + " " + descriptor, 12, utf8(name), utf8(descriptor));
        }

        int methodRef(String owner, String name, String descriptor) throws IOException {
            return entry("method " + owner + " " + name + descriptor, 10, classRef(owner),
                    nameAndType(name, descriptor));
        }

        int fieldRef(String owner, String name, String descriptor) throws IOException {
            return entry("field " + owner + " " + name + descriptor, 9, classRef(owner),
                    nameAndType(name, descriptor));
        }

        int interfaceMethodRef(String owner, String name, String descriptor)
                throws IOException {
            return entry("imethod " + owner + " " + name + descriptor, 11, classRef(owner),
                    nameAndType(name, descriptor));
        }

        int methodType(String descriptor) throws IOException {
            return entry("type " + descriptor, 16, utf8(descriptor));
        }

        int methodHandle(int kind, int reference) throws IOException {
            return entry("handle " + kind + " " + reference, 15, kind, reference);
        }

        int invokeDynamic(int bootstrap, int nameAndType) throws IOException {
            return entry("indy " + bootstrap + " " + nameAndType, 18, bootstrap, nameAndType);
        }

        void write(DataOutputStream target) throws IOException {
            out.flush();
            target.writeShort(count);
            bytes.writeTo(target);
        }
    }
}
