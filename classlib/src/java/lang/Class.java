/*
 * Classes of this VM. An instance is the VM's class record: its 25 fields are the record's words
 * 3-27, in this order, and the VM alone writes them (the reference fields are the record's
 * reference words). What the class library caches for a class lives in one Cache object in the
 * word `cache`. Reflection walks the VM's member records ("features") one by one and builds
 * Field, Method and Constructor objects from them.
 */
package java.lang;

import java.io.InputStream;
import java.lang.annotation.Annotation;
import java.lang.ref.SoftReference;
import java.lang.reflect.AnnotatedElement;
import java.lang.reflect.AnnotatedType;
import java.lang.reflect.Array;
import java.lang.reflect.Constructor;
import java.lang.reflect.Executable;
import java.lang.reflect.Field;
import java.lang.reflect.GenericDeclaration;
import java.lang.reflect.InvocationTargetException;
import java.lang.reflect.Member;
import java.lang.reflect.Method;
import java.lang.reflect.Modifier;
import java.lang.reflect.Type;
import java.lang.reflect.TypeVariable;
import java.net.URL;
import java.security.AccessController;
import java.security.PrivilegedAction;
import java.security.ProtectionDomain;
import java.util.ArrayList;
import java.util.Collections;
import java.util.HashMap;
import java.util.LinkedHashMap;
import java.util.List;
import java.util.Map;
import java.util.Objects;
import sun.misc.Unsafe;
import sun.reflect.CallerSensitive;
import sun.reflect.ConstantPool;
import sun.reflect.Reflection;
import sun.reflect.ReflectionFactory;
import sun.reflect.annotation.AnnotationParser;
import sun.reflect.annotation.AnnotationSupport;
import sun.reflect.annotation.AnnotationType;
import sun.reflect.annotation.TypeAnnotationParser;
import sun.reflect.generics.factory.CoreReflectionFactory;
import sun.reflect.generics.factory.GenericsFactory;
import sun.reflect.generics.repository.ClassRepository;
import sun.reflect.generics.scope.ClassScope;
import sun.security.util.SecurityConstants;

public final class Class<T> implements java.io.Serializable, GenericDeclaration, Type,
        AnnotatedElement {

    /* The VM's class record, words 3-27. */
    private Object mt;
    private Object ancestors;
    private int state_and_access;
    private Object impls_or_link_next;
    private Object cpool_data;
    private int this_class;
    private int super_and_shortModelIndex;
    private ClassLoader loader;
    private int interfaces;
    private Object fields;
    private Object methods;
    private int refs;
    private Class<?> elementOrHostClass;
    private int layout;
    private Object slot_17;
    private int slot_18;
    private Class<?> arrayOfClass;
    private int sourceFileIndex;
    private int[] innerClasses_;
    private Object detailErrorMsgOrPendingException;
    private volatile Object cache;
    private Object extra;
    private ProtectionDomain protectionDomain;
    private volatile transient int classRedefinedCount;
    private int genericTypeSignatureIndex;

    private static final long serialVersionUID = 3206093459760846163L;

    // Class flags of state_and_access the Java side reads.
    private static final int ACC_ANNOTATION = 0x2000;
    private static final int ACC_ENUM = 0x4000;
    private static final int ACC_SYNTHETIC = 0x1000;
    private static final int ACC_INTERFACE = 0x200;
    private static final int ACC_TARVOSA_ARRAY = 0x20000;
    // The type id of reference classes; every other id is a primitive type.
    private static final int TYPE_ID_REFERENCE = 2;

    private static final int PUBLIC = Member.PUBLIC;
    private static final int DECLARED = Member.DECLARED;

    private static final Class<?>[] NO_CLASSES = new Class<?>[0];

    /* Only the VM makes classes. */
    private Class() {
    }

    /* What the class library keeps for a class, made on first use. */
    private static final class Cache<T> {
        volatile String name;
        volatile T[] enumConstants;
        volatile Map<String, T> enumConstantDirectory;
        volatile AnnotationType annotationType;
        volatile Object[] signers;
        ClassValueMap classValueMap;
        volatile FileData<T> fileData;
    }

    /* What was read from one version of the class file. A redefinition puts a new record in
     * the cache, so a parse begun before it stores its result in the old record, never seen
     * again. */
    private static final class FileData<T> {
        volatile SoftReference<Field[]> declaredFields;
        volatile SoftReference<Method[]> declaredMethods;
        volatile SoftReference<Constructor<T>[]> declaredConstructors;
        volatile SoftReference<Field[]> publicFields;
        volatile SoftReference<Method[]> publicMethods;
        volatile ClassRepository genericInfo;
        volatile Map<Class<? extends Annotation>, Annotation> annotations;
        volatile Map<Class<? extends Annotation>, Annotation> declaredAnnotations;
        volatile Constructor<T> cachedConstructor;
        volatile Class<?> newInstanceCallerCache;
        // The class's redefinition count when the record was made.
        int redefinedCount;
    }

    /* The values of the ClassValues of one class. */
    static final class ClassValueMap extends java.util.WeakHashMap<ClassValue<?>, Object> {
    }

    private static final Unsafe UNSAFE = Unsafe.getUnsafe();
    private static long cacheOffset = -1;

    @SuppressWarnings("unchecked")
    private Cache<T> cache() {
        Object c = cache;
        if (c != null) {
            return (Cache<T>) c;
        }
        if (cacheOffset < 0) {
            cacheOffset = fieldOffset(Class.class, "cache");
        }
        UNSAFE.compareAndSwapObject(this, cacheOffset, null, newInOwnArea(Cache.class));
        return (Cache<T>) cache;
    }

    private static long fileDataOffset = -1;

    /* What was read from the class file as it is now: a fresh record once the class was
     * redefined since the last one was made. */
    @SuppressWarnings("unchecked")
    private FileData<T> fileData() {
        Cache<T> c = cache();
        FileData<T> data = c.fileData;
        int count = classRedefinedCount;
        if (data != null && data.redefinedCount == count) {
            return data;
        }
        if (fileDataOffset < 0) {
            fileDataOffset = fieldOffset(Cache.class, "fileData");
        }
        FileData<T> fresh = (FileData<T>) newInOwnArea(FileData.class);
        fresh.redefinedCount = count;
        UNSAFE.compareAndSwapObject(c, fileDataOffset, data, fresh);
        return c.fileData;
    }

    /* Without the reflection caches: Thread makes the main thread's group with it. */
    static long fieldOffset(Class<?> c, String name) {
        for (Object f = c.getNextField(null); f != null; f = c.getNextField(f)) {
            if (c.getFeatureName(f).equals(name)) {
                return UNSAFE.objectFieldOffset(c.createField(f));
            }
        }
        throw new InternalError(c.getName() + "." + name);
    }

    /* The VM's natives of the class record. */
    private native int getModifiers0();
    private native boolean compatibleClass(Class<?> c);
    private native String getName0();
    private native String getGenericSignature0();
    public native Class<? super T> getSuperclass();
    private native int numInterfaces();
    private native Class<?> getInterface(int i);
    private native int getInnerClassInfoEntryCount();
    private native Class<?> getInnerClassInfoInnerClass(int i);
    private native Class<?> getInnerClassInfoOuterClass(int i);
    private native Object[] getEnclosingMethod0();
    private native Class<?> getDeclaringClass0();
    private native Object getNextRoutine(Object feature);
    private native Object getNextField(Object feature);
    private native String getFeatureName(Object feature);
    private native String getFeatureDescriptor(Object feature);
    private native String getGenericFeatureDescriptor(Object feature, boolean isMethod);
    private native Class<?>[] getFeatureExceptionTypes(Object method);
    private native int getFeatureAccessFlags(Object feature, boolean isMethod);
    private native int getFieldSlot(Object field);
    private native int getMethodSlot(Object method);
    private native byte[] getMethodAnnotations(Object method);
    private native byte[] getMethodParameterAnnotations(Object method);
    private native byte[] getMethodAnnotationDefault(Object method);
    private native byte[] getFieldAnnotations(Object field);
    private native int getTypeId();
    private native boolean inError();
    private static native void nativeThrowException(Exception e);
    native byte[] getRawAnnotations();
    native byte[] getRawTypeAnnotations();
    private static native Class<?> getPrimitiveClass(char c);
    private static native void verify(Class<?> c);
    private static native Class<?> forName0(String name, boolean initialize, ClassLoader loader,
            boolean dotted) throws ClassNotFoundException;
    public native boolean isAssignableFrom(Class<?> cls);
    private static native boolean desiredAssertionStatus0(Class<?> c);
    private native Object getCpoolData();
    /* An instance of c, no constructor run, made in this class's own area (the heap or immortal
     * memory), which every area may refer to. */
    private native Object newInOwnArea(Class<?> c);
    /* Makes this class's own area the thread's allocation area while the cache is filled, when
     * the thread allocates in another (a scope): what the cache keeps outlives the scope. Answers
     * the area-stack depth to hand to leaveOwnArea, -1 when nothing was entered. */
    native int enterOwnArea();
    static native void leaveOwnArea(int depth);

    /* Reflection objects for the VM (JNI's ToReflected*, constant-pool reflection). */
    private Field createField(Object feature) {
        String sig = getGenericFeatureDescriptor(feature, false);
        return reflectionFactory().newField(this, getFeatureName(feature),
                typeOf(getFeatureDescriptor(feature), new int[1]),
                getFeatureAccessFlags(feature, false), getFieldSlot(feature), sig,
                getFieldAnnotations(feature));
    }

    private Method createMethod(Object feature) {
        String descriptor = getFeatureDescriptor(feature);
        List<Class<?>> types = new ArrayList<>();
        Class<?> result = parseMethodDescriptor(descriptor, types);
        return reflectionFactory().newMethod(this, getFeatureName(feature),
                types.toArray(NO_CLASSES), result, exceptionTypes(feature),
                getFeatureAccessFlags(feature, true), getMethodSlot(feature),
                getGenericFeatureDescriptor(feature, true), getMethodAnnotations(feature),
                getMethodParameterAnnotations(feature), getMethodAnnotationDefault(feature));
    }

    @SuppressWarnings("unchecked")
    private Constructor<T> createConstructor(Object feature) {
        List<Class<?>> types = new ArrayList<>();
        parseMethodDescriptor(getFeatureDescriptor(feature), types);
        return (Constructor<T>) reflectionFactory().newConstructor(this,
                types.toArray(NO_CLASSES), exceptionTypes(feature),
                getFeatureAccessFlags(feature, true), getMethodSlot(feature),
                getGenericFeatureDescriptor(feature, true), getMethodAnnotations(feature),
                getMethodParameterAnnotations(feature));
    }

    /* The protection domain given at definition, for the VM's access-control walk. */
    private ProtectionDomain getProtectionDomain0() {
        return protectionDomain;
    }

    private Class<?>[] exceptionTypes(Object feature) {
        Class<?>[] types = getFeatureExceptionTypes(feature);
        return types != null ? types : NO_CLASSES;
    }

    /* Fetched once: the fetch asks the security manager, whose policy classes use reflection
     * as they initialise, so a fetch after a security manager is set would recurse into them. */
    private static volatile ReflectionFactory reflectionFactory;

    private static ReflectionFactory reflectionFactory() {
        ReflectionFactory factory = reflectionFactory;
        if (factory == null) {
            factory = AccessController.doPrivileged(
                    new ReflectionFactory.GetReflectionFactoryAction());
            reflectionFactory = factory;
        }
        return factory;
    }

    /* Parameter types into types; the result is the return type. */
    private Class<?> parseMethodDescriptor(String descriptor, List<Class<?>> types) {
        int[] at = {1};
        while (descriptor.charAt(at[0]) != ')') {
            types.add(typeOf(descriptor, at));
        }
        at[0]++;
        return typeOf(descriptor, at);
    }

    /* The class of the field descriptor at at[0], resolved with this class's loader. */
    private Class<?> typeOf(String descriptor, int[] at) {
        int start = at[0];
        int end = start;
        while (descriptor.charAt(end) == '[') {
            end++;
        }
        if (descriptor.charAt(end) == 'L') {
            end = descriptor.indexOf(';', end);
        }
        at[0] = end + 1;
        if (end == start) {
            return getPrimitiveClass(descriptor.charAt(start));
        }
        String name = descriptor.charAt(start) == 'L'
                ? descriptor.substring(start + 1, end)
                : descriptor.substring(start, end + 1);
        try {
            return forName0(name, false, loader, false);
        } catch (ClassNotFoundException e) {
            NoClassDefFoundError error = new NoClassDefFoundError(name);
            error.initCause(e);
            throw error;
        }
    }

    public String toString() {
        return (isInterface() ? "interface " : (isPrimitive() ? "" : "class ")) + getName();
    }

    public String toGenericString() {
        if (isPrimitive()) {
            return toString();
        }
        StringBuilder sb = new StringBuilder();
        int modifiers = getModifiers() & Modifier.classModifiers();
        if (modifiers != 0) {
            sb.append(Modifier.toString(modifiers)).append(' ');
        }
        if (isAnnotation()) {
            sb.append('@');
        }
        if (isInterface()) {
            sb.append("interface");
        } else {
            sb.append(isEnum() ? "enum" : "class");
        }
        sb.append(' ').append(getName());
        TypeVariable<?>[] typeparms = getTypeParameters();
        if (typeparms.length > 0) {
            sb.append('<');
            for (int i = 0; i < typeparms.length; i++) {
                sb.append(i == 0 ? "" : ",").append(typeparms[i].getTypeName());
            }
            sb.append('>');
        }
        return sb.toString();
    }

    @CallerSensitive
    public static Class<?> forName(String className) throws ClassNotFoundException {
        Class<?> caller = Reflection.getCallerClass();
        return forName0(className, true, ClassLoader.getClassLoader(caller), true);
    }

    @CallerSensitive
    public static Class<?> forName(String name, boolean initialize, ClassLoader loader)
            throws ClassNotFoundException {
        if (loader == null) {
            SecurityManager sm = System.getSecurityManager();
            if (sm != null) {
                ClassLoader ccl = ClassLoader.getClassLoader(Reflection.getCallerClass());
                if (ccl != null) {
                    sm.checkPermission(SecurityConstants.GET_CLASSLOADER_PERMISSION);
                }
            }
        }
        return forName0(name, initialize, loader, true);
    }

    @CallerSensitive
    public T newInstance() throws InstantiationException, IllegalAccessException {
        if (System.getSecurityManager() != null) {
            checkMemberAccess(Member.PUBLIC, Reflection.getCallerClass(), false);
        }
        FileData<T> c = fileData();
        Constructor<T> constructor = c.cachedConstructor;
        if (constructor == null) {
            if (this == Class.class || isInterface() || isArray() || isPrimitive()
                    || Modifier.isAbstract(getModifiers())) {
                throw new InstantiationException(getName());
            }
            int depth = enterOwnArea();
            try {
                constructor = getConstructor0(NO_CLASSES, DECLARED);
                final Constructor<T> accessible = constructor;
                AccessController.doPrivileged(new PrivilegedAction<Void>() {
                    public Void run() {
                        accessible.setAccessible(true);
                        return null;
                    }
                });
                c.cachedConstructor = constructor;
            } catch (NoSuchMethodException e) {
                throw (InstantiationException) new InstantiationException(getName()).initCause(e);
            } finally {
                leaveOwnArea(depth);
            }
        }
        int modifiers = constructor.getModifiers();
        if (!Reflection.quickCheckMemberAccess(this, modifiers)) {
            Class<?> caller = Reflection.getCallerClass();
            if (c.newInstanceCallerCache != caller) {
                Reflection.ensureMemberAccess(caller, this, null, modifiers);
                c.newInstanceCallerCache = caller;
            }
        }
        try {
            return constructor.newInstance((Object[]) null);
        } catch (InvocationTargetException e) {
            UNSAFE.throwException(e.getTargetException());
            return null;
        }
    }

    public boolean isInstance(Object obj) {
        return obj != null && isAssignableFrom(obj.getClass());
    }

    public boolean isInterface() {
        return (state_and_access & ACC_INTERFACE) != 0;
    }

    public boolean isArray() {
        return (state_and_access & ACC_TARVOSA_ARRAY) != 0;
    }

    public boolean isPrimitive() {
        return getTypeId() != TYPE_ID_REFERENCE;
    }

    public boolean isAnnotation() {
        return (state_and_access & ACC_ANNOTATION) != 0;
    }

    public boolean isSynthetic() {
        return (state_and_access & ACC_SYNTHETIC) != 0;
    }

    public String getName() {
        Cache<T> c = cache();
        String name = c.name;
        if (name == null) {
            c.name = name = getName0();
        }
        return name;
    }

    @CallerSensitive
    public ClassLoader getClassLoader() {
        ClassLoader cl = loader;
        if (cl == null) {
            return null;
        }
        SecurityManager sm = System.getSecurityManager();
        if (sm != null) {
            ClassLoader.checkClassLoaderPermission(cl, Reflection.getCallerClass());
        }
        return cl;
    }

    ClassLoader getClassLoader0() {
        return loader;
    }

    @SuppressWarnings("unchecked")
    public TypeVariable<Class<T>>[] getTypeParameters() {
        ClassRepository info = getGenericInfo();
        if (info == null) {
            return (TypeVariable<Class<T>>[]) new TypeVariable<?>[0];
        }
        // The repository completes itself on first use: in this class's own area.
        int depth = enterOwnArea();
        try {
            return (TypeVariable<Class<T>>[]) info.getTypeParameters();
        } finally {
            leaveOwnArea(depth);
        }
    }

    public Type getGenericSuperclass() {
        ClassRepository info = getGenericInfo();
        if (info == null) {
            return getSuperclass();
        }
        if (isInterface()) {
            return null;
        }
        int depth = enterOwnArea();
        try {
            return info.getSuperclass();
        } finally {
            leaveOwnArea(depth);
        }
    }

    public Package getPackage() {
        return Package.getPackage(this);
    }

    public Class<?>[] getInterfaces() {
        int n = numInterfaces();
        Class<?>[] result = new Class<?>[n];
        for (int i = 0; i < n; i++) {
            result[i] = getInterface(i);
        }
        return result;
    }

    public Type[] getGenericInterfaces() {
        ClassRepository info = getGenericInfo();
        if (info == null) {
            return getInterfaces();
        }
        int depth = enterOwnArea();
        try {
            return info.getSuperInterfaces();
        } finally {
            leaveOwnArea(depth);
        }
    }

    public Class<?> getComponentType() {
        return isArray() ? elementOrHostClass : null;
    }

    public int getModifiers() {
        if (isArray()) {
            // An array class has its element's access and is abstract and final.
            int access = getComponentType().getModifiers()
                    & (Modifier.PUBLIC | Modifier.PRIVATE | Modifier.PROTECTED);
            return access | Modifier.ABSTRACT | Modifier.FINAL;
        }
        return getModifiers0();
    }

    public Object[] getSigners() {
        Object[] signers = cache().signers;
        return signers == null ? null : signers.clone();
    }

    void setSigners(Object[] signers) {
        cache().signers = signers;
    }

    @CallerSensitive
    public Method getEnclosingMethod() throws SecurityException {
        Object[] info = enclosingMethodInfo();
        if (info == null || "<init>".equals(info[1])) {
            return null;
        }
        Class<?> enclosing = (Class<?>) info[0];
        enclosing.checkMemberAccess(Member.DECLARED, Reflection.getCallerClass(), true);
        List<Class<?>> types = new ArrayList<>();
        Class<?> result = enclosing.parseMethodDescriptor((String) info[2], types);
        for (Method m : enclosing.privateGetDeclaredMethods(false)) {
            if (m.getName().equals(info[1]) && m.getReturnType() == result
                    && java.util.Arrays.equals(m.getParameterTypes(), types.toArray())) {
                return reflectionFactory().copyMethod(m);
            }
        }
        throw new InternalError("Enclosing method not found");
    }

    @CallerSensitive
    public Constructor<?> getEnclosingConstructor() throws SecurityException {
        Object[] info = enclosingMethodInfo();
        if (info == null || !"<init>".equals(info[1])) {
            return null;
        }
        Class<?> enclosing = (Class<?>) info[0];
        enclosing.checkMemberAccess(Member.DECLARED, Reflection.getCallerClass(), true);
        List<Class<?>> types = new ArrayList<>();
        enclosing.parseMethodDescriptor((String) info[2], types);
        for (Constructor<?> c : enclosing.privateGetDeclaredConstructors(false)) {
            if (java.util.Arrays.equals(c.getParameterTypes(), types.toArray())) {
                return reflectionFactory().copyConstructor(c);
            }
        }
        throw new InternalError("Enclosing constructor not found");
    }

    /* Class, name and descriptor of the enclosing method; null when there is none. */
    private Object[] enclosingMethodInfo() {
        Object[] info = getEnclosingMethod0();
        return info == null || info[1] == null ? null : info;
    }

    @CallerSensitive
    public Class<?> getDeclaringClass() throws SecurityException {
        Class<?> candidate = getDeclaringClass0();
        if (candidate != null) {
            candidate.checkPackageAccess(ClassLoader.getClassLoader(Reflection.getCallerClass()),
                    true);
        }
        return candidate;
    }

    @CallerSensitive
    public Class<?> getEnclosingClass() throws SecurityException {
        Object[] info = getEnclosingMethod0();
        Class<?> enclosing = info != null ? (Class<?>) info[0] : getDeclaringClass0();
        if (enclosing != null) {
            enclosing.checkPackageAccess(ClassLoader.getClassLoader(Reflection.getCallerClass()),
                    true);
        }
        return enclosing;
    }

    public String getSimpleName() {
        if (isArray()) {
            return getComponentType().getSimpleName() + "[]";
        }
        String simple = getSimpleBinaryName();
        if (simple == null) {
            String name = getName();
            return name.substring(name.lastIndexOf('.') + 1);
        }
        int i = 0;
        while (i < simple.length() && (simple.charAt(i) == '$'
                || Character.isDigit(simple.charAt(i)))) {
            i++;
        }
        return simple.substring(i);
    }

    public String getTypeName() {
        if (isArray()) {
            int dimensions = 0;
            Class<?> c = this;
            while (c.isArray()) {
                dimensions++;
                c = c.getComponentType();
            }
            StringBuilder sb = new StringBuilder(c.getName());
            for (int i = 0; i < dimensions; i++) {
                sb.append("[]");
            }
            return sb.toString();
        }
        return getName();
    }

    public String getCanonicalName() {
        if (isArray()) {
            String canonical = getComponentType().getCanonicalName();
            return canonical == null ? null : canonical + "[]";
        }
        if (isLocalOrAnonymousClass()) {
            return null;
        }
        Class<?> enclosing = getDeclaringClass0();
        if (enclosing == null) {
            return getName();
        }
        String canonical = enclosing.getCanonicalName();
        return canonical == null ? null : canonical + "." + getSimpleName();
    }

    public boolean isAnonymousClass() {
        return "".equals(getSimpleName());
    }

    public boolean isLocalClass() {
        return isLocalOrAnonymousClass() && !isAnonymousClass();
    }

    public boolean isMemberClass() {
        return getSimpleBinaryName() != null && !isLocalOrAnonymousClass();
    }

    /* The name after the enclosing class's name, null for a top-level class. */
    private String getSimpleBinaryName() {
        Class<?> enclosing = getEnclosingClassUnchecked();
        if (enclosing == null) {
            return null;
        }
        return getName().substring(enclosing.getName().length());
    }

    private Class<?> getEnclosingClassUnchecked() {
        Object[] info = getEnclosingMethod0();
        return info != null ? (Class<?>) info[0] : getDeclaringClass0();
    }

    private boolean isLocalOrAnonymousClass() {
        return getEnclosingMethod0() != null;
    }

    @CallerSensitive
    public Class<?>[] getClasses() {
        checkMemberAccess(Member.PUBLIC, Reflection.getCallerClass(), false);
        List<Class<?>> list = new ArrayList<>();
        for (Class<?> c = this; c != null; c = c.getSuperclass()) {
            for (Class<?> member : c.declaredClasses()) {
                if (Modifier.isPublic(member.getModifiers())) {
                    list.add(member);
                }
            }
        }
        return list.toArray(NO_CLASSES);
    }

    @CallerSensitive
    public Field[] getFields() throws SecurityException {
        checkMemberAccess(Member.PUBLIC, Reflection.getCallerClass(), true);
        return copyFields(privateGetPublicFields());
    }

    @CallerSensitive
    public Method[] getMethods() throws SecurityException {
        checkMemberAccess(Member.PUBLIC, Reflection.getCallerClass(), true);
        return copyMethods(privateGetPublicMethods());
    }

    @CallerSensitive
    public Constructor<?>[] getConstructors() throws SecurityException {
        checkMemberAccess(Member.PUBLIC, Reflection.getCallerClass(), true);
        return copyConstructors(privateGetDeclaredConstructors(true));
    }

    @CallerSensitive
    public Field getField(String name) throws NoSuchFieldException, SecurityException {
        checkMemberAccess(Member.PUBLIC, Reflection.getCallerClass(), true);
        return searchFields(privateGetPublicFields(), name);
    }

    @CallerSensitive
    public Method getMethod(String name, Class<?>... parameterTypes)
            throws NoSuchMethodException, SecurityException {
        checkMemberAccess(Member.PUBLIC, Reflection.getCallerClass(), true);
        Objects.requireNonNull(name);
        Method found = findPublicMethod(name, parameterTypes != null ? parameterTypes
                : NO_CLASSES, true);
        return methodOrThrow(found == null ? null : reflectionFactory().copyMethod(found), name,
                parameterTypes);
    }

    @CallerSensitive
    public Constructor<T> getConstructor(Class<?>... parameterTypes)
            throws NoSuchMethodException, SecurityException {
        checkMemberAccess(Member.PUBLIC, Reflection.getCallerClass(), true);
        return getConstructor0(parameterTypes, Member.PUBLIC);
    }

    @CallerSensitive
    public Class<?>[] getDeclaredClasses() throws SecurityException {
        checkMemberAccess(Member.DECLARED, Reflection.getCallerClass(), false);
        return declaredClasses();
    }

    private Class<?>[] declaredClasses() {
        List<Class<?>> list = new ArrayList<>();
        int n = getInnerClassInfoEntryCount();
        for (int i = 0; i < n; i++) {
            if (getInnerClassInfoOuterClass(i) == this) {
                Class<?> inner = getInnerClassInfoInnerClass(i);
                if (inner != null) {
                    list.add(inner);
                }
            }
        }
        return list.toArray(NO_CLASSES);
    }

    @CallerSensitive
    public Field[] getDeclaredFields() throws SecurityException {
        checkMemberAccess(Member.DECLARED, Reflection.getCallerClass(), true);
        return copyFields(privateGetDeclaredFields(false));
    }

    @CallerSensitive
    public Method[] getDeclaredMethods() throws SecurityException {
        checkMemberAccess(Member.DECLARED, Reflection.getCallerClass(), true);
        return copyMethods(privateGetDeclaredMethods(false));
    }

    @CallerSensitive
    public Constructor<?>[] getDeclaredConstructors() throws SecurityException {
        checkMemberAccess(Member.DECLARED, Reflection.getCallerClass(), true);
        return copyConstructors(privateGetDeclaredConstructors(false));
    }

    @CallerSensitive
    public Field getDeclaredField(String name) throws NoSuchFieldException, SecurityException {
        checkMemberAccess(Member.DECLARED, Reflection.getCallerClass(), true);
        return searchFields(privateGetDeclaredFields(false), name);
    }

    @CallerSensitive
    public Method getDeclaredMethod(String name, Class<?>... parameterTypes)
            throws NoSuchMethodException, SecurityException {
        checkMemberAccess(Member.DECLARED, Reflection.getCallerClass(), true);
        return methodOrThrow(searchMethods(privateGetDeclaredMethods(false), name,
                parameterTypes), name, parameterTypes);
    }

    @CallerSensitive
    public Constructor<T> getDeclaredConstructor(Class<?>... parameterTypes)
            throws NoSuchMethodException, SecurityException {
        checkMemberAccess(Member.DECLARED, Reflection.getCallerClass(), true);
        return getConstructor0(parameterTypes, Member.DECLARED);
    }

    public InputStream getResourceAsStream(String name) {
        name = resolveName(name);
        ClassLoader cl = loader;
        return cl == null ? ClassLoader.getSystemResourceAsStream(name)
                : cl.getResourceAsStream(name);
    }

    public URL getResource(String name) {
        name = resolveName(name);
        ClassLoader cl = loader;
        return cl == null ? ClassLoader.getSystemResource(name) : cl.getResource(name);
    }

    /* A relative name is taken in this class's package; a leading '/' is dropped. */
    private String resolveName(String name) {
        if (name == null) {
            return name;
        }
        if (name.startsWith("/")) {
            return name.substring(1);
        }
        Class<?> c = this;
        while (c.isArray()) {
            c = c.getComponentType();
        }
        String baseName = c.getName();
        int index = baseName.lastIndexOf('.');
        return index == -1 ? name
                : baseName.substring(0, index).replace('.', '/') + "/" + name;
    }

    /* The domain of classes defined without one: all permissions. Made on first use, so that
     * Class's own initialisation stays light. */
    private static final class AllPermDomain {
        static final ProtectionDomain DOMAIN = new ProtectionDomain(null, allPermissions());

        private static java.security.Permissions allPermissions() {
            java.security.Permissions perms = new java.security.Permissions();
            perms.add(SecurityConstants.ALL_PERMISSION);
            return perms;
        }
    }

    public ProtectionDomain getProtectionDomain() {
        SecurityManager sm = System.getSecurityManager();
        if (sm != null) {
            sm.checkPermission(SecurityConstants.GET_PD_PERMISSION);
        }
        ProtectionDomain pd = getProtectionDomain0();
        return pd != null ? pd : AllPermDomain.DOMAIN;
    }

    /* Primitive classes by name, for the boxing classes' TYPE fields. */
    static Class<?> getPrimitiveClass(String name) {
        switch (name) {
            case "boolean": return getPrimitiveClass('Z');
            case "char": return getPrimitiveClass('C');
            case "float": return getPrimitiveClass('F');
            case "double": return getPrimitiveClass('D');
            case "byte": return getPrimitiveClass('B');
            case "short": return getPrimitiveClass('S');
            case "int": return getPrimitiveClass('I');
            case "long": return getPrimitiveClass('J');
            case "void": return getPrimitiveClass('V');
            default: return null;
        }
    }

    public boolean desiredAssertionStatus() {
        ClassLoader cl = loader;
        if (cl == null) {
            return desiredAssertionStatus0(this);
        }
        synchronized (cl.assertionLock) {
            if (cl.classAssertionStatus != null) {
                return cl.desiredAssertionStatus(getName());
            }
        }
        return desiredAssertionStatus0(this);
    }

    public boolean isEnum() {
        return (getModifiers() & ACC_ENUM) != 0 && getSuperclass() == Enum.class;
    }

    public T[] getEnumConstants() {
        T[] values = getEnumConstantsShared();
        return values != null ? values.clone() : null;
    }

    @SuppressWarnings("unchecked")
    T[] getEnumConstantsShared() {
        Cache<T> c = cache();
        if (c.enumConstants == null) {
            if (!isEnum()) {
                return null;
            }
            int depth = enterOwnArea();
            try {
                final Method values = getMethod("values");
                AccessController.doPrivileged(new PrivilegedAction<Void>() {
                    public Void run() {
                        values.setAccessible(true);
                        return null;
                    }
                });
                c.enumConstants = (T[]) values.invoke(null);
            } catch (InvocationTargetException | NoSuchMethodException
                    | IllegalAccessException ex) {
                return null;
            } finally {
                leaveOwnArea(depth);
            }
        }
        return c.enumConstants;
    }

    Map<String, T> enumConstantDirectory() {
        Cache<T> c = cache();
        if (c.enumConstantDirectory == null) {
            T[] universe = getEnumConstantsShared();
            if (universe == null) {
                throw new IllegalArgumentException(getName() + " is not an enum type");
            }
            int depth = enterOwnArea();
            try {
                Map<String, T> m = new HashMap<>(2 * universe.length);
                for (T constant : universe) {
                    m.put(((Enum<?>) constant).name(), constant);
                }
                c.enumConstantDirectory = m;
            } finally {
                leaveOwnArea(depth);
            }
        }
        return c.enumConstantDirectory;
    }

    @SuppressWarnings("unchecked")
    public T cast(Object obj) {
        if (obj != null && !isInstance(obj)) {
            throw new ClassCastException("Cannot cast " + obj.getClass().getName() + " to "
                    + getName());
        }
        return (T) obj;
    }

    @SuppressWarnings("unchecked")
    public <U> Class<? extends U> asSubclass(Class<U> clazz) {
        if (clazz.isAssignableFrom(this)) {
            return (Class<? extends U>) this;
        }
        throw new ClassCastException(toString());
    }

    @SuppressWarnings("unchecked")
    public <A extends Annotation> A getAnnotation(Class<A> annotationClass) {
        Objects.requireNonNull(annotationClass);
        return (A) annotations().get(annotationClass);
    }

    @Override
    public boolean isAnnotationPresent(Class<? extends Annotation> annotationClass) {
        return GenericDeclaration.super.isAnnotationPresent(annotationClass);
    }

    @Override
    public <A extends Annotation> A[] getAnnotationsByType(Class<A> annotationClass) {
        Objects.requireNonNull(annotationClass);
        return AnnotationSupport.getAssociatedAnnotations(declaredAnnotations(), this,
                annotationClass);
    }

    public Annotation[] getAnnotations() {
        return AnnotationParser.toArray(annotations());
    }

    @Override
    @SuppressWarnings("unchecked")
    public <A extends Annotation> A getDeclaredAnnotation(Class<A> annotationClass) {
        Objects.requireNonNull(annotationClass);
        return (A) declaredAnnotations().get(annotationClass);
    }

    @Override
    public <A extends Annotation> A[] getDeclaredAnnotationsByType(Class<A> annotationClass) {
        Objects.requireNonNull(annotationClass);
        return AnnotationSupport.getDirectlyAndIndirectlyPresent(declaredAnnotations(),
                annotationClass);
    }

    public Annotation[] getDeclaredAnnotations() {
        return AnnotationParser.toArray(declaredAnnotations());
    }

    Map<Class<? extends Annotation>, Annotation> getDeclaredAnnotationMap() {
        return declaredAnnotations();
    }

    private Map<Class<? extends Annotation>, Annotation> declaredAnnotations() {
        FileData<T> c = fileData();
        if (c.declaredAnnotations == null) {
            int depth = enterOwnArea();
            try {
                c.declaredAnnotations = AnnotationParser.parseAnnotations(getRawAnnotations(),
                        getConstantPool(), this);
            } finally {
                leaveOwnArea(depth);
            }
        }
        return c.declaredAnnotations;
    }

    /* Declared annotations, and the inherited ones of the super classes. */
    private Map<Class<? extends Annotation>, Annotation> annotations() {
        FileData<T> c = fileData();
        if (c.annotations == null) {
            Class<? super T> superClass = getSuperclass();
            if (superClass == null) {
                c.annotations = declaredAnnotations();
                return c.annotations;
            }
            int depth = enterOwnArea();
            try {
                Map<Class<? extends Annotation>, Annotation> all = new LinkedHashMap<>();
                for (Map.Entry<Class<? extends Annotation>, Annotation> e
                        : superClass.annotations().entrySet()) {
                    if (AnnotationType.getInstance(e.getKey()).isInherited()) {
                        all.put(e.getKey(), e.getValue());
                    }
                }
                all.putAll(declaredAnnotations());
                c.annotations = all;
            } finally {
                leaveOwnArea(depth);
            }
        }
        return c.annotations;
    }

    boolean casAnnotationType(AnnotationType oldType, AnnotationType newType) {
        Cache<T> c = cache();
        synchronized (c) {
            if (c.annotationType != oldType) {
                return false;
            }
            c.annotationType = newType;
            return true;
        }
    }

    /* The caller makes the type when this answers null and stores it with casAnnotationType;
     * from another area the type is made here, in this class's own area. */
    @SuppressWarnings("unchecked")
    AnnotationType getAnnotationType() {
        AnnotationType type = cache().annotationType;
        if (type == null && isAnnotation()) {
            int depth = enterOwnArea();
            if (depth >= 0) {
                try {
                    type = AnnotationType.getInstance((Class<? extends Annotation>) this);
                } finally {
                    leaveOwnArea(depth);
                }
            }
        }
        return type;
    }

    public AnnotatedType getAnnotatedSuperclass() {
        if (this == Object.class || isInterface() || isArray() || isPrimitive()
                || this == Void.TYPE) {
            return null;
        }
        return TypeAnnotationParser.buildAnnotatedSuperclass(getRawTypeAnnotations(),
                getConstantPool(), this);
    }

    public AnnotatedType[] getAnnotatedInterfaces() {
        return TypeAnnotationParser.buildAnnotatedInterfaces(getRawTypeAnnotations(),
                getConstantPool(), this);
    }

    static byte[] getExecutableTypeAnnotationBytes(Executable ex) {
        return reflectionFactory().getExecutableTypeAnnotationBytes(ex);
    }

    private static long constantPoolOffset = -1;

    /* The reflective view of this class's constant pool. */
    ConstantPool getConstantPool() {
        if (constantPoolOffset < 0) {
            constantPoolOffset = fieldOffset(ConstantPool.class, "constantPoolOop");
        }
        ConstantPool cp = new ConstantPool();
        UNSAFE.putObject(cp, constantPoolOffset, getCpoolData());
        return cp;
    }

    /* The values of ClassValues for this class, made on first use. */
    ClassValueMap classValueMap() {
        Cache<T> c = cache();
        synchronized (c) {
            if (c.classValueMap == null) {
                int depth = enterOwnArea();
                try {
                    c.classValueMap = new ClassValueMap();
                } finally {
                    leaveOwnArea(depth);
                }
            }
            return c.classValueMap;
        }
    }

    private ClassRepository getGenericInfo() {
        FileData<T> c = fileData();
        ClassRepository info = c.genericInfo;
        if (info == null) {
            int depth = enterOwnArea();
            try {
                String signature = getGenericSignature0();
                info = signature == null ? ClassRepository.NONE
                        : ClassRepository.make(signature, getFactory());
                c.genericInfo = info;
            } finally {
                leaveOwnArea(depth);
            }
        }
        return info != ClassRepository.NONE ? info : null;
    }

    private GenericsFactory getFactory() {
        return CoreReflectionFactory.make(this, ClassScope.make(this));
    }

    /* Reflection data: the declared members, built from the features and kept softly. */
    private Field[] privateGetDeclaredFields(boolean publicOnly) {
        FileData<T> c = fileData();
        Field[] all = c.declaredFields != null ? c.declaredFields.get() : null;
        if (all == null) {
            int depth = enterOwnArea();
            try {
                List<Field> list = new ArrayList<>();
                for (Object f = getNextField(null); f != null; f = getNextField(f)) {
                    list.add(createField(f));
                }
                all = Reflection.filterFields(this, list.toArray(new Field[0]));
                c.declaredFields = new SoftReference<>(all);
            } finally {
                leaveOwnArea(depth);
            }
        }
        return publicOnly ? publicOnly(all) : all;
    }

    private Method[] privateGetDeclaredMethods(boolean publicOnly) {
        FileData<T> c = fileData();
        Method[] all = c.declaredMethods != null ? c.declaredMethods.get() : null;
        if (all == null) {
            int depth = enterOwnArea();
            try {
                List<Method> list = new ArrayList<>();
                for (Object m = getNextRoutine(null); m != null; m = getNextRoutine(m)) {
                    if (!getFeatureName(m).startsWith("<")) {
                        list.add(createMethod(m));
                    }
                }
                all = Reflection.filterMethods(this, list.toArray(new Method[0]));
                c.declaredMethods = new SoftReference<>(all);
            } finally {
                leaveOwnArea(depth);
            }
        }
        return publicOnly ? publicOnly(all) : all;
    }

    @SuppressWarnings("unchecked")
    private Constructor<T>[] privateGetDeclaredConstructors(boolean publicOnly) {
        FileData<T> c = fileData();
        Constructor<T>[] all = c.declaredConstructors != null ? c.declaredConstructors.get()
                : null;
        if (all == null) {
            int depth = enterOwnArea();
            try {
                List<Constructor<T>> list = new ArrayList<>();
                if (!isInterface() && !isArray() && !isPrimitive()) {
                    for (Object m = getNextRoutine(null); m != null; m = getNextRoutine(m)) {
                        if (getFeatureName(m).equals("<init>")) {
                            list.add(createConstructor(m));
                        }
                    }
                }
                all = list.toArray((Constructor<T>[]) new Constructor<?>[0]);
                c.declaredConstructors = new SoftReference<>(all);
            } finally {
                leaveOwnArea(depth);
            }
        }
        return publicOnly ? publicOnly(all) : all;
    }

    @SuppressWarnings("unchecked")
    private static <M extends Member> M[] publicOnly(M[] members) {
        List<M> list = new ArrayList<>();
        for (M m : members) {
            if (Modifier.isPublic(m.getModifiers())) {
                list.add(m);
            }
        }
        return list.toArray((M[]) Array.newInstance(members.getClass().getComponentType(), 0));
    }

    /* Public fields: own, then the super interfaces', then the super class's. */
    private Field[] privateGetPublicFields() {
        FileData<T> c = fileData();
        Field[] fields = c.publicFields != null ? c.publicFields.get() : null;
        if (fields == null) {
            int depth = enterOwnArea();
            try {
                List<Field> list = new ArrayList<>();
                Collections.addAll(list, privateGetDeclaredFields(true));
                for (Class<?> i : getInterfaces()) {
                    Collections.addAll(list, i.privateGetPublicFields());
                }
                if (!isInterface() && getSuperclass() != null) {
                    Collections.addAll(list, getSuperclass().privateGetPublicFields());
                }
                fields = list.toArray(new Field[0]);
                c.publicFields = new SoftReference<>(fields);
            } finally {
                leaveOwnArea(depth);
            }
        }
        return fields;
    }

    /* Public methods: own ones, then the inherited ones of other signatures. The super class's
     * come before the super interfaces' instance methods, of which a concrete class method hides
     * the same signature. Two interfaces may both give a signature; a default method hides the
     * same signature's methods of its own super types. */
    private Method[] privateGetPublicMethods() {
        FileData<T> c = fileData();
        Method[] methods = c.publicMethods != null ? c.publicMethods.get() : null;
        if (methods == null) {
            int depth = enterOwnArea();
            try {
                List<Method> inherited = new ArrayList<>();
                if (!isInterface() && getSuperclass() != null) {
                    Collections.addAll(inherited, getSuperclass().privateGetPublicMethods());
                }
                int fromSuperclass = inherited.size();
                for (Class<?> i : getInterfaces()) {
                    for (Method m : i.privateGetPublicMethods()) {
                        if (!Modifier.isStatic(m.getModifiers())
                                && !hasConcrete(inherited.subList(0, fromSuperclass), m)) {
                            inherited.add(m);
                        }
                    }
                }
                Method[] declared = privateGetDeclaredMethods(true);
                List<Method> list = new ArrayList<>();
                Collections.addAll(list, declared);
                for (Method m : inherited) {
                    if (!sameSignatureIn(declared, m) && !list.contains(m)) {
                        list.add(m);
                    }
                }
                removeHiddenByDefaults(list);
                methods = list.toArray(new Method[0]);
                c.publicMethods = new SoftReference<>(methods);
            } finally {
                leaveOwnArea(depth);
            }
        }
        return methods;
    }

    private static boolean sameSignature(Method a, Method b) {
        return a.getName().equals(b.getName()) && a.getReturnType() == b.getReturnType()
                && java.util.Arrays.equals(a.getParameterTypes(), b.getParameterTypes());
    }

    private static boolean sameSignatureIn(Method[] methods, Method m) {
        for (Method have : methods) {
            if (sameSignature(have, m)) {
                return true;
            }
        }
        return false;
    }

    private static boolean hasConcrete(List<Method> methods, Method m) {
        for (Method have : methods) {
            if (!Modifier.isAbstract(have.getModifiers()) && !have.isDefault()
                    && sameSignature(have, m)) {
                return true;
            }
        }
        return false;
    }

    private static void removeHiddenByDefaults(List<Method> list) {
        boolean[] hidden = new boolean[list.size()];
        for (Method m : list) {
            if (!m.isDefault()) {
                continue;
            }
            for (int j = 0; j < list.size(); j++) {
                Class<?> other = list.get(j).getDeclaringClass();
                if (other != m.getDeclaringClass() && other.isAssignableFrom(m.getDeclaringClass())
                        && sameSignature(m, list.get(j))) {
                    hidden[j] = true;
                }
            }
        }
        for (int j = list.size() - 1; j >= 0; j--) {
            if (hidden[j]) {
                list.remove(j);
            }
        }
    }

    /* getMethod's search: a public method declared here (a static one only when asked), else
     * the super class's, else the most specific of the super interfaces' instance methods. An
     * interface's static methods are no members of its subtypes, so they hide nothing there. */
    private Method findPublicMethod(String name, Class<?>[] types, boolean withStatic) {
        Method found = findMethod(privateGetDeclaredMethods(true), name, types);
        if (found != null && (withStatic || !Modifier.isStatic(found.getModifiers()))) {
            return found;
        }
        if (!isInterface() && getSuperclass() != null) {
            found = getSuperclass().findPublicMethod(name, types, true);
            if (found != null) {
                return found;
            }
        }
        Method best = null;
        for (Class<?> i : getInterfaces()) {
            Method m = i.findPublicMethod(name, types, false);
            if (m != null && (best == null
                    || best.getDeclaringClass().isAssignableFrom(m.getDeclaringClass()))) {
                best = m;
            }
        }
        return best;
    }

    private static Field searchFields(Field[] fields, String name) throws NoSuchFieldException {
        Objects.requireNonNull(name);
        for (Field f : fields) {
            if (f.getName().equals(name)) {
                return reflectionFactory().copyField(f);
            }
        }
        throw new NoSuchFieldException(name);
    }

    private Method methodOrThrow(Method m, String name, Class<?>[] parameterTypes)
            throws NoSuchMethodException {
        if (m == null) {
            throw new NoSuchMethodException(methodToString(name, parameterTypes));
        }
        return m;
    }

    /* A copy of the first method of the name and parameter types with the most specific return
     * type. */
    private static Method searchMethods(Method[] methods, String name, Class<?>[] parameterTypes) {
        Objects.requireNonNull(name);
        Method found = findMethod(methods, name,
                parameterTypes != null ? parameterTypes : NO_CLASSES);
        return found == null ? null : reflectionFactory().copyMethod(found);
    }

    private static Method findMethod(Method[] methods, String name, Class<?>[] types) {
        Method found = null;
        for (Method m : methods) {
            if (m.getName().equals(name)
                    && java.util.Arrays.equals(m.getParameterTypes(), types)
                    && (found == null
                            || found.getReturnType().isAssignableFrom(m.getReturnType()))) {
                found = m;
            }
        }
        return found;
    }

    private Constructor<T> getConstructor0(Class<?>[] parameterTypes, int which)
            throws NoSuchMethodException {
        Class<?>[] types = parameterTypes != null ? parameterTypes : NO_CLASSES;
        for (Constructor<T> c : privateGetDeclaredConstructors(which == Member.PUBLIC)) {
            if (java.util.Arrays.equals(c.getParameterTypes(), types)) {
                return reflectionFactory().copyConstructor(c);
            }
        }
        throw new NoSuchMethodException(methodToString("<init>", types));
    }

    private String methodToString(String name, Class<?>[] types) {
        StringBuilder sb = new StringBuilder(getName()).append('.').append(name).append('(');
        if (types != null) {
            for (int i = 0; i < types.length; i++) {
                sb.append(i == 0 ? "" : ",").append(types[i] == null ? "null"
                        : types[i].getName());
            }
        }
        return sb.append(')').toString();
    }

    private static Field[] copyFields(Field[] fields) {
        Field[] copy = new Field[fields.length];
        for (int i = 0; i < fields.length; i++) {
            copy[i] = reflectionFactory().copyField(fields[i]);
        }
        return copy;
    }

    private static Method[] copyMethods(Method[] methods) {
        Method[] copy = new Method[methods.length];
        for (int i = 0; i < methods.length; i++) {
            copy[i] = reflectionFactory().copyMethod(methods[i]);
        }
        return copy;
    }

    private static <U> Constructor<U>[] copyConstructors(Constructor<U>[] constructors) {
        Constructor<U>[] copy = constructors.clone();
        for (int i = 0; i < copy.length; i++) {
            copy[i] = reflectionFactory().copyConstructor(copy[i]);
        }
        return copy;
    }

    /* The security manager's check of member access, as the API documentation states it. */
    private void checkMemberAccess(int which, Class<?> caller, boolean checkProxyInterfaces) {
        SecurityManager s = System.getSecurityManager();
        if (s != null) {
            ClassLoader ccl = ClassLoader.getClassLoader(caller);
            if (which != Member.PUBLIC && ccl != loader) {
                s.checkPermission(SecurityConstants.CHECK_MEMBER_ACCESS_PERMISSION);
            }
            checkPackageAccess(ccl, checkProxyInterfaces);
        }
    }

    private void checkPackageAccess(ClassLoader ccl, boolean checkProxyInterfaces) {
        SecurityManager s = System.getSecurityManager();
        if (s == null) {
            return;
        }
        ClassLoader cl = loader;
        if (sun.reflect.misc.ReflectUtil.needsPackageAccessCheck(ccl, cl)) {
            String name = getName();
            int i = name.lastIndexOf('.');
            if (i != -1) {
                String pkg = name.substring(0, i);
                if (!java.lang.reflect.Proxy.isProxyClass(this)
                        || sun.reflect.misc.ReflectUtil.isNonPublicProxyClass(this)) {
                    s.checkPackageAccess(pkg);
                }
            }
        }
        if (checkProxyInterfaces && java.lang.reflect.Proxy.isProxyClass(this)) {
            sun.reflect.misc.ReflectUtil.checkProxyPackageAccess(ccl, getInterfaces());
        }
    }
}
