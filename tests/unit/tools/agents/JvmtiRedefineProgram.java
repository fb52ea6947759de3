/*
 * The program whose classes the test agent redefines while they run: RedefOrig and RedefPair get
 * the code of the variants in redefine/ (each a class of another name, which the agent renames
 * in the bytes), and the program shows what its methods answer after each step. RaceMark is
 * redefined while another thread parses its annotation.
 */
import java.io.ByteArrayOutputStream;
import java.io.IOException;
import java.io.InputStream;
import java.util.Arrays;
import java.util.concurrent.CountDownLatch;
import java.util.concurrent.TimeUnit;

public class JvmtiRedefineProgram {

    static native void log(String text);
    /* Redefines classes[i] with the variant named variants[i]; the JVMTI error. */
    static native int redefine(Class<?>[] classes, String[] variants);
    /* The frames of the calling thread in RedefOrig, with their obsolete marks. */
    static native void versions();
    /* A breakpoint at the method's start; when it is hit, its callback redefines the owner with
     * the variant. */
    static native void breakAtStart(Class<?> owner, String name, String signature,
        String redefineTo);
    /* Every redefinition the shape rules or the arguments refuse, in a table. */
    static native void refusals(Class<?> target);
    /* Constant pools in class-file form and the synthetic members of this class. */
    static native void pools(Class<?> target);

    /* An inner class: its reference to the outer object is a synthetic field. */
    class Holder {
        int value;
    }

    static void show(String label) {
        RedefOrig o = new RedefOrig();
        o.run();
        log(label + ": " + o.message() + ", count " + o.count + ", " + RedefOrig.running()
            + ", " + RedefPair.value());
    }

    static int redefineOne(String variant) {
        return redefine(new Class<?>[] {RedefOrig.class}, new String[] {variant});
    }

    /* RedefOrig.running, during which twice redefines RedefOrig with the variant. */
    static void runAcross(String label, String variant) {
        RedefOrig.midway = () -> {
            log(label + " inside twice: " + redefineOne(variant));
            versions();
        };
        log("running across " + label + ": " + RedefOrig.running());
        RedefOrig.midway = null;
    }

    static String warmCalls(RedefWarm w, RedefGreeter g) {
        return w.text() + ", " + g.greet();
    }

    /* Call sites used many times, then their callee's class redefined: the next calls run the
     * new bodies with their own constants. */
    static void warmSites() {
        RedefWarm w = new RedefWarm();
        String last = null;
        for (int i = 0; i < 2000; i++) {
            last = warmCalls(w, w);
        }
        log("warm sites: " + last);
        log("warm sites redefined: "
            + redefine(new Class<?>[] {RedefWarm.class}, new String[] {"RedefWarN"}));
        log("warm sites after: " + warmCalls(w, w) + "; " + w.text() + ", " + w.greet());
    }

    static String notes() {
        try {
            return RedefMark.class.getAnnotation(RedefNote.class).value() + ", "
                + RedefMark.class.getDeclaredMethod("mark").getAnnotation(RedefNote.class).value();
        } catch (NoSuchMethodException e) {
            return e.toString();
        }
    }

    /* The annotations of a class and of its method, read before and after it is redefined. */
    static void annotations() {
        log("annotations before: " + notes());
        log("annotations redefined: "
            + redefine(new Class<?>[] {RedefMark.class}, new String[] {"RedefMarl"}));
        log("annotations after: " + notes());
    }

    /* Defines RaceMark itself; the first lookup of RaceNote, which comes from the parse of
     * RaceMark's annotation, waits until the program lets it go on. */
    static final class RaceLoader extends ClassLoader {
        static {
            registerAsParallelCapable();
        }

        final CountDownLatch parsing = new CountDownLatch(1);
        final CountDownLatch proceed = new CountDownLatch(1);

        RaceLoader() {
            super(RaceLoader.class.getClassLoader());
        }

        @Override
        protected Class<?> loadClass(String name, boolean resolve) throws ClassNotFoundException {
            if (name.equals("RaceMark")) {
                synchronized (getClassLoadingLock(name)) {
                    Class<?> c = findLoadedClass(name);
                    return c != null ? c : findClass(name);
                }
            }
            if (name.equals("RaceNote") && parsing.getCount() > 0) {
                parsing.countDown();
                try {
                    proceed.await(20, TimeUnit.SECONDS);
                } catch (InterruptedException e) {
                    throw new ClassNotFoundException(name, e);
                }
            }
            return super.loadClass(name, resolve);
        }

        @Override
        protected Class<?> findClass(String name) throws ClassNotFoundException {
            try (InputStream in = getParent().getResourceAsStream(name + ".class")) {
                ByteArrayOutputStream bytes = new ByteArrayOutputStream();
                byte[] buffer = new byte[4096];
                for (int n; (n = in.read(buffer)) > 0;) {
                    bytes.write(buffer, 0, n);
                }
                return defineClass(name, bytes.toByteArray(), 0, bytes.size());
            } catch (IOException e) {
                throw new ClassNotFoundException(name, e);
            }
        }
    }

    /* A thread parses RaceMark's annotation from the old class file; meanwhile the class is
     * redefined and read anew; then that parse ends. What it read must not outlive it. */
    static void annotationsAcrossAParse() throws Exception {
        RaceLoader loader = new RaceLoader();
        Class<?> mark = Class.forName("RaceMark", false, loader);
        String[] before = {"not read"};
        Thread reader = new Thread(() -> {
            before[0] = Arrays.toString(mark.getDeclaredAnnotations());
        }, "reader");
        reader.start();
        log("a parse begun: " + loader.parsing.await(20, TimeUnit.SECONDS));
        log("redefined during the parse: "
            + redefine(new Class<?>[] {mark}, new String[] {"RaceMarl"}));
        log("read after the redefinition: " + Arrays.toString(mark.getDeclaredAnnotations()));
        loader.proceed.countDown();
        reader.join();
        log("the parse begun before: " + before[0]);
        log("read once it ended: " + Arrays.toString(mark.getDeclaredAnnotations()));
    }

    public static void main(String[] args) throws Exception {
        show("before");
        breakAtStart(RedefOrig.class, "message", "()Ljava/lang/String;", "RedefBody");
        show("redefined at a breakpoint in message");
        show("after the breakpoint");
        runAcross("the old bodies", "RedefOrig");
        show("after");
        runAcross("new bodies", "RedefBody");
        show("after new bodies");
        refusals(RedefOrig.class);
        show("after the refusals");
        log("a pair with a bad one: " + redefine(new Class<?>[] {RedefOrig.class, RedefPair.class},
            new String[] {"RedefOrig", "RedefPaiX"}));
        show("after the refused pair");
        log("a good pair: " + redefine(new Class<?>[] {RedefOrig.class, RedefPair.class},
            new String[] {"RedefOrig", "RedefPaiB"}));
        show("after the pair");
        runAcross("the same bytes", "RedefOrig");
        show("at the end");
        // A class of the image, with natives and methods the loop computes in place, given the
        // bytes of the class library's own class file.
        log("an image class: " + redefine(new Class<?>[] {StrictMath.class},
            new String[] {"java/lang/StrictMath"}) + ", sqrt " + StrictMath.sqrt(16.0) + ", cbrt "
            + StrictMath.cbrt(27.0) + ", max " + StrictMath.max(3, 4) + ", floor "
            + StrictMath.floor(-1.5));
        pools(RedefOrig.class);
        warmSites();
        annotations();
        annotationsAcrossAParse();
    }
}
