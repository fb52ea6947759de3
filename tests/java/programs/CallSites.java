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
        ConstantPool pool = new ConstantPool();
        int thisClass = pool.classRef("GeneratedSites");
        int superClass = pool.classRef("java/lang/Object");
        int bootstrap = pool.methodHandle(6, pool.methodRef("CallSites", "bootstrap",
                "(Ljava/lang/invoke/MethodHandles$Lookup;Ljava/lang/String;"
                        + "Ljava/lang/invoke/MethodType;)Ljava/lang/invoke/CallSite;"));
        int code = pool.utf8("Code");
        int bootstrapMethods = pool.utf8("BootstrapMethods");
        int[] methodNames = new int[names.length];
        int[] sites = new int[names.length];
        int descriptor = pool.utf8("()Ljava/lang/String;");
        for (int i = 0; i < names.length; i++) {
            methodNames[i] = pool.utf8(names[i] + i);
            sites[i] = pool.invokeDynamic(0, pool.nameAndType(names[i], "()Ljava/lang/String;"));
        }

        ByteArrayOutputStream bytes = new ByteArrayOutputStream();
        DataOutputStream out = new DataOutputStream(bytes);
        out.writeInt(0xCAFEBABE);
        out.writeShort(0);
        out.writeShort(52);
        pool.write(out);
        out.writeShort(0x21);
        out.writeShort(thisClass);
        out.writeShort(superClass);
        out.writeShort(0); // interfaces
        out.writeShort(0); // fields
        out.writeShort(names.length);
        for (int i = 0; i < names.length; i++) {
            out.writeShort(0x09); // public static
            out.writeShort(methodNames[i]);
            out.writeShort(descriptor);
            out.writeShort(1);
            out.writeShort(code);
            out.writeInt(2 + 2 + 4 + 6 + 2 + 2);
            out.writeShort(1); // max stack
            out.writeShort(0); // max locals
            out.writeInt(6);
            out.writeByte(0xba); // invokedynamic
            out.writeShort(sites[i]);
            out.writeShort(0);
            out.writeByte(0xb0); // areturn
            out.writeShort(0); // exception table
            out.writeShort(0); // attributes
        }
        out.writeShort(1);
        out.writeShort(bootstrapMethods);
        out.writeInt(2 + 2 + 2);
        out.writeShort(1);
        out.writeShort(bootstrap);
        out.writeShort(0);
        out.flush();
        return bytes.toByteArray();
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
